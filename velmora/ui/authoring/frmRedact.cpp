/*
 * Walks through the questions of the test being edited and records each confirmed one in the
 * shared editor. After the last one it rewrites the file, asking for another name as long as
 * writing fails. A remark about a question's stored correct variant waits in m_notePending:
 * showEvent delivers it for the first question, cmdNext_Click for the later ones.
 */
#include "frmRedact.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "ui_frmRedact.h"

#include <QKeyEvent>
#include <QTimer>

frmRedact::frmRedact(redact::Editor &editor, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmRedact>()), m_editor(editor)
{
    ui->setupUi(this);
    authoringui::SetupQuestionPage(this, *ui, m_boxes);
    m_boxes.Select(0);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmRedact::cmdNext_Click);
    m_shetchik = 1;
    ShowQuestion(m_shetchik);
}

frmRedact::~frmRedact() = default;

void frmRedact::showEvent(QShowEvent *event)
{
    windowhelpers::CentreOnScreen(this);
    QDialog::showEvent(event);
    if (!m_notePending.isEmpty()) {
        // The zero timer runs the note from the event loop after this handler has returned; a
        // modal box opened here would block in the middle of showing the window.
        QTimer::singleShot(0, this, &frmRedact::TellNoCorrect);
    }
}

void frmRedact::keyPressEvent(QKeyEvent *event)
{
    // Esc must not throw away the questions confirmed so far; the close box still leaves.
    if (windowhelpers::SwallowEscape(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmRedact::ShowQuestion(int32_t n)
{
    const redact::ShownQuestion shown = m_editor.ShowQuestion(n);
    m_boxes.SetNumber(n);
    m_boxes.Fill(shown.text, shown.variants);
    m_boxes.Select(shown.select);
    // told once the window is up and the hourglass is gone
    m_notePending = correctNote(n, shown);
}

QString frmRedact::correctNote(int32_t n, const redact::ShownQuestion &shown)
{
    if (shown.noCorrect) {
        return QStringLiteral("В файле у вопроса №%1 не указан правильный вариант ответа. "
                              "Отмечен первый вариант: проверьте отметку.")
            .arg(n);
    }
    // Tests for null, not for empty: a stored value that is empty but not null still gets this
    // note, with nothing between the quotes.
    if (!shown.badCorrect.isNull()) {
        // The stored text is inserted last, so a %1 or %2 inside it is not taken for a
        // placeholder.
        return QStringLiteral("В файле у вопроса №%1 правильный вариант ответа указан как «%2», "
                              "а это не номер варианта от 1 до 4: при прохождении теста ответ "
                              "на этот вопрос всегда считался бы неверным. Проверьте отметку.")
            .arg(n)
            .arg(shown.badCorrect);
    }
    return QString();
}

void frmRedact::TellNoCorrect()
{
    if (m_notePending.isEmpty()) {
        return;
    }
    const QString note = m_notePending;
    // Cleared before the box opens, because the box runs its own event loop and a second call
    // during it must find nothing to tell.
    m_notePending.clear();
    Prompt::info(this, note);
}

void frmRedact::cmdNext_Click()
{
    windowhelpers::WaitCursor wait;
    testfile::Question question = m_boxes.Read();
    const QString message = testentry::PrepareQuestion(question);
    if (!message.isEmpty()) {
        wait.release();
        Prompt::info(this, message);
        return;
    }
    // With Count() at 3, confirming question 2 moves on to question 3, and confirming question 3
    // falls through to the rewrite.
    const bool last = m_editor.Count() == m_shetchik;
    m_editor.Record(m_shetchik, question);
    if (!last) {
        ++m_shetchik;
        ShowQuestion(m_shetchik);
        wait.release();
        TellNoCorrect();
        return;
    }
    // The file being edited stays the source; after a failed write the
    // result may go to another file.
    QString target = m_editor.path();
    for (QString error = m_editor.Rewrite(target); !error.isEmpty();
         error = m_editor.Rewrite(target)) {
        wait.release();
        target =
            authoringui::AskOtherFile(this, target, error, QStringLiteral("Файл теста (*.vlm)"),
                                      authoringui::WithTestExtension);
        // m_shetchik still names the last question here, so the next press records that question
        // again and repeats the rewrite.
        if (target.isEmpty()) {
            return; // the entries stay; the teacher can press "Далее" again
        }
    }
    m_editor.setPath(target);
    wait.release();
    accept();
}
