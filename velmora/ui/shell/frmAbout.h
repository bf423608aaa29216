// frmAbout, the about window with the help, mail and web links.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

// The about window, and the help, mail and web commands that the main
// window's help menu, this window's links and the test window reach.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // linksOpen false (pupil mode): the mail and web links open nothing.
    explicit frmAbout(QWidget *parent = nullptr, bool linksOpen = true);
    ~frmAbout() override;

    // "help.chm" from the program's folder, or the pages inside the program
    // when there is no viewer, it fails to start, or for a pupil (whose
    // links stay inside); says so when neither can be shown.
    static void ShowHelp(QWidget *parent, bool pupil = false);
    // A new message to the product's contact address; the outcome is not examined.
    static void SendMail(QWidget *parent);
    // The product's web page; says so when no browser could be started.
    static void OpenWebPage(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    enum class Hover { None, Mail, Web };
    void setHover(Hover hover);

    std::unique_ptr<Ui::frmAbout> ui;
    bool m_linksOpen = true;
};
