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
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // "help.chm" from the program's folder; says so when it cannot be opened.
    static void ShowHelp(QWidget *parent);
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
};
