#include "authoringwidgets.h"

#include "authoring/testentry.h"
#include "common/prompt.h"
#include "documents/textorder.h"
#include "documents/textview.h"
#include "system/systemreason.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// Lays out the question box. A run of letters with no blank takes minutes to
// lay out at word ends, so text holding one wraps anywhere; the mode is
// chosen before each change is laid out, typed, pasted or filled in.
class LongRunLayout : public QPlainTextDocumentLayout
{
public:
    LongRunLayout(QTextDocument *document, QTextOption::WrapMode usual)
        : QPlainTextDocumentLayout(document), m_usual(usual)
    {
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QTextOption option = document()->defaultTextOption();
        const QTextOption::WrapMode mode =
            textview::hasLongRun(document()->toRawText()) ? QTextOption::WrapAnywhere : m_usual;
        if (option.wrapMode() != mode) {
            option.setWrapMode(mode);
            document()->setDefaultTextOption(option); // lays the whole text out again
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    QTextOption::WrapMode m_usual;
};

} // namespace

static void initAuthoringResources()
{
    Q_INIT_RESOURCE(authoring);
}

namespace authoringui {

bool DigitFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty()) {
            const char16_t c = text.at(0).unicode();
            const bool control = c < 0x20 || c == 0x7f;
            const bool digit = c >= u'0' && c <= u'9';
            // Ctrl combinations are editing commands (paste, undo); a character
            // that comes with Alt (Alt+letter that is no access key, AltGr) is
            // still typed text and goes through the filter.
            const auto mods = key->modifiers();
            const bool shortcut = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
            if (!control && !digit && !shortcut) {
                Prompt::beep();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SetupBanner(QLabel *banner)
{
    initAuthoringResources();
    banner->setPixmap(QPixmap(QStringLiteral(":/authoring/banner.png")));
    banner->setAccessibleName(QStringLiteral("Velmora"));
    banner->setAccessibleDescription(QStringLiteral("Заставка программы"));
}

void FillSubjects(QComboBox *cbTema)
{
    QStringList subjects = testentry::Subjects();
    std::sort(subjects.begin(), subjects.end(), textorder::before);
    cbTema->clear();
    cbTema->addItems(subjects);
    cbTema->setInsertPolicy(QComboBox::NoInsert);
    cbTema->setCurrentIndex(-1);
    cbTema->setEditText(QString());
}

void FixDialog(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(dialog->size());
}

QString AskOtherFile(QWidget *parent, const QString &path, const QString &reason,
                     const QString &filter, const Prompt::WrittenAs &writtenAs)
{
    QString text =
        QStringLiteral("Не удалось записать файл теста «%1».").arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty()) {
        text += QStringLiteral("\nПричина: %1").arg(systemreason::fromText(reason));
    }
    text += QStringLiteral("\n\nВведённые данные не потеряны. Сохранить тест в другой файл?\n"
                           "(«Нет» — остаться в окне и попробовать ещё раз.)");
    const auto answer =
        Prompt::ask(parent, QStringLiteral("Информация"), text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes, Prompt::Icon::Information);
    if (answer != QMessageBox::Yes) {
        return QString();
    }
    const QString name =
        Prompt::saveFile(parent, QStringLiteral("Сохранить как"), QFileInfo(path).absolutePath(),
                         filter, QString(), writtenAs);
    return name.isEmpty() ? QString() : writtenAs(name);
}

QString WithTestExtension(const QString &chosen)
{
    return chosen.endsWith(QStringLiteral(".vlm"), Qt::CaseInsensitive)
               ? chosen
               : chosen + QStringLiteral(".vlm");
}

void QuestionBoxes::Name()
{
    txtVopros->setAccessibleName(QStringLiteral("Вопрос"));
    auto *document = new QTextDocument(txtVopros);
    document->setDocumentLayout(new LongRunLayout(document, txtVopros->wordWrapMode()));
    txtVopros->setDocument(document);
    for (int i = 0; i < 4; ++i) {
        o[size_t(i)]->setObjectName(QStringLiteral("o(%1)").arg(i));
        q[size_t(i)]->setObjectName(QStringLiteral("q(%1)").arg(i));
        o[size_t(i)]->setAccessibleName(QStringLiteral("Правильный ответ: вариант %1").arg(i + 1));
        o[size_t(i)]->setToolTip(
            QStringLiteral("Отметьте этот кружок, если вариант %1 — правильный ответ").arg(i + 1));
        q[size_t(i)]->setAccessibleName(testentry::VariantField(i + 1));
        // a variant read from a file is edited whole, however long
        q[size_t(i)]->setMaxLength(std::numeric_limits<int>::max());
    }
    // Nothing else says what the round buttons mean: a caption in the free
    // space left of "Далее", so that no control of the window moves.
    auto *hint =
        new QLabel(QStringLiteral("Кружок отмечает правильный ответ"), o[0]->parentWidget());
    hint->setObjectName(QStringLiteral("lblCorrectHint"));
    QFont font = hint->font();
    font.setItalic(true);
    hint->setFont(font);
    hint->setGeometry(o[0]->x(), 224, 236, 18);
}

void QuestionBoxes::SetNumber(int32_t n)
{
    m->setText(QStringLiteral("Введите вопрос №%1:").arg(n));
}

testfile::Question QuestionBoxes::Read() const
{
    testfile::Question question;
    // the raw text: toPlainText() would turn no-break spaces into plain ones;
    // its line and paragraph separators are joined later like line breaks
    question.text = txtVopros->document()->toRawText();
    for (size_t i = 0; i < 4; ++i) {
        question.variants[i] = q[i]->text();
    }
    question.correct = Selected() + 1;
    return question;
}

void QuestionBoxes::ClearTexts()
{
    txtVopros->clear();
    for (QLineEdit *box : q) {
        box->clear();
    }
}

void QuestionBoxes::Fill(const QString &text, const std::array<QString, 4> &variants)
{
    txtVopros->setPlainText(text);
    for (size_t i = 0; i < 4; ++i) {
        q[i]->setText(variants[i]);
    }
}

int QuestionBoxes::Selected() const
{
    for (int i = 0; i < 4; ++i) {
        if (o[size_t(i)]->isChecked()) {
            return i;
        }
    }
    return 0;
}

void QuestionBoxes::Select(int index)
{
    if (index >= 0 && index < 4) {
        o[size_t(index)]->setChecked(true);
    }
}

} // namespace authoringui
