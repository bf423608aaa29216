/*
 * Takes the questions of a new test one at a time and passes each checked one to the wizard, which
 * also holds the current number and the target path. After the last question the wizard writes the
 * file, and a failed write leads to a request for another path.
 */
#include "frmVelmora.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "ui_frmVelmora.h"

#include <QKeyEvent>

frmVelmora::frmVelmora(tess::Wizard &wizard, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmVelmora>()), m_wizard(wizard)
{
    ui->setupUi(this);
    authoringui::SetupQuestionPage(this, *ui, m_boxes);
    m_boxes.SetNumber(m_wizard.k());
    m_boxes.Select(0);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmVelmora::cmdNext_Click);
}

frmVelmora::~frmVelmora() = default;

void frmVelmora::showEvent(QShowEvent *event)
{
    windowhelpers::CentreOnScreen(this);
    QDialog::showEvent(event);
}

void frmVelmora::keyPressEvent(QKeyEvent *event)
{
    // Esc must not throw away the questions typed so far; the close box still leaves.
    if (windowhelpers::SwallowEscape(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmVelmora::cmdNext_Click()
{
    windowhelpers::WaitCursor wait;
    testfile::Question question = m_boxes.Read();
    const QString message = testentry::PrepareQuestion(question);
    if (!message.isEmpty()) {
        // Without a window argument the wait cursor covers the whole program, so it has to go
        // before the message box appears.
        wait.release();
        Prompt::info(this, message);
        return;
    }
    const bool last = m_wizard.IsLast();
    m_wizard.Record(question);
    if (!last) {
        // Advance comes first so that k() already gives the next number when the boxes are
        // relabelled.
        m_wizard.Advance();
        m_boxes.SetNumber(m_wizard.k());
        m_boxes.ClearTexts();
        return;
    }
    for (QString error = m_wizard.Write(); !error.isEmpty(); error = m_wizard.Write()) {
        wait.release();
        const QString other = authoringui::AskOtherFile(
            this, m_wizard.path(), error, QStringLiteral("Новый тест (*.vlm)"), tess::NewTestPath);
        if (other.isEmpty()) {
            return; // the entries stay; the teacher can press "Далее" again
        }
        // Write() takes no path, so the new one must be stored in the wizard before the loop calls
        // it again.
        m_wizard.setPath(other);
    }
    wait.release();
    accept();
}
