// frmOptions, the options window.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmOptions;
}
class QLineEdit;

// The options window: the time per question, the order of questions and
// variants, whether the access window is shown at start, and the teacher's
// login and password.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;

    // Why the password frame is off: the system-wide file fixes teacher access.
    static QString lockedMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void passwordClick();
    void cmNowClick();
    void cmdPrin2Click();
    void cmdPrinClick();
    void setPasswordBoxesEnabled(bool enabled);

    std::unique_ptr<Ui::frmOptions> ui;
};
