// frmPass, the access window shown at start when teacher access is on.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class frmPass;
}

// The access window shown at start when teacher access is on. It can be left
// only through its entry button: as a teacher whose login and password match,
// or as a pupil, which switches the main window into pupil mode.
class frmPass : public QDialog
{
    Q_OBJECT
public:
    // enterPupilMode disables the main window's teacher commands.
    explicit frmPass(std::function<void()> enterPupilMode, QWidget *parent = nullptr);
    ~frmPass() override;

    bool pupilMode() const { return m_pupil; }

    // Asks for the teacher's login and password alone (no pupil entry; Esc
    // and the close box cancel); true when they match.
    static bool confirmTeacher(QWidget *parent);

    // Esc and the window manager's close request do not leave the window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdStartClick();

    std::unique_ptr<Ui::frmPass> ui;
    std::function<void()> m_enterPupilMode;
    bool m_pupil = false;
    bool m_leaving = false;
    bool m_teacherOnly = false;
};
