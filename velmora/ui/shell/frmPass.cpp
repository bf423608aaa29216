/*
 * Runs the entry window and decides how it may be left. cmdStartClick either calls the pupil
 * callback or has password::teacherAccess judge the two boxes, and on success sets m_leaving,
 * which reject and closeEvent test before they let the window go. confirmTeacher reuses the same
 * window with the pupil box hidden and with cancelling allowed.
 */
#include "frmPass.h"
#include "ui_frmPass.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "shell/password.h"

#include <QCloseEvent>
#include <QScreen>

frmPass::frmPass(std::function<void()> enterPupilMode, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmPass>()),
      m_enterPupilMode(std::move(enterPupilMode))
{
    windowhelpers::LoadAccessPictures();
    ui->setupUi(this);
    // fixed border, no close box and no system menu
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    // centred on the screen, not on the main window
    windowhelpers::CentreOnScreen(this, parent);
    connect(ui->cmdStart, &QPushButton::clicked, this, &frmPass::cmdStartClick);
}

frmPass::~frmPass() = default;

void frmPass::cmdStartClick()
{
    if (ui->reshim->isChecked()) {
        if (m_enterPupilMode) {
            m_enterPupilMode();
        }
        m_pupil = true;
    } else if (!password::teacherAccess(ui->txtlogin->text(), ui->txtPassword->text())) {
        Prompt::info(this,
                     QStringLiteral(
                         "Вы неправильно ввели логин и пароль, попробуйте войти в режиме ученика"));
        return;
    }
    // Set before accept(), so that a close event raised while the dialog is being left is not
    // ignored by closeEvent.
    m_leaving = true;
    accept();
}

bool frmPass::confirmTeacher(QWidget *parent)
{
    frmPass window({}, parent);
    window.m_teacherOnly = true;
    // Unchecked and hidden, the box leaves cmdStartClick only its teacher branch, so the empty
    // callback passed above is not needed.
    window.ui->reshim->setChecked(false);
    window.ui->reshim->hide();
    window.ui->note->setText(QStringLiteral("Только учитель: введите логин и пароль и нажмите "
                                            "«Вход». Esc — отказаться."));
    return window.exec() == QDialog::Accepted && !window.pupilMode();
}

void frmPass::reject()
{
    if (m_leaving || m_teacherOnly) {
        QDialog::reject();
    }
}

void frmPass::closeEvent(QCloseEvent *event)
{
    if (m_leaving || m_teacherOnly) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}
