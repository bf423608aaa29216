/*
 * Decides whether typed header and question texts can go into a test file, and reports a refusal
 * as a message, with an empty string meaning accepted. CheckHeader applies the count rule, then
 * passes its texts to CheckText; PrepareQuestion joins the question's lines first and then uses
 * the same check. ContentOf turns a header into a test with blank questions. The functions share
 * no changing state.
 */
#include "testentry.h"

#include "documents/cp1251.h"

#include <QLocale>

#include <algorithm>

namespace testentry {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029);
}

// A control character that a one-line value cannot carry; tab is kept.
bool isControl(QChar c)
{
    // The line break test adds U+2028 and U+2029, which lie above 0x20.
    return (c.unicode() < 0x20 && c != u'\t') || isLineBreak(c);
}

} // namespace

QString VariantField(int v)
{
    return QStringLiteral("Вариант ответа %1").arg(v);
}

const QStringList &Subjects()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList subjects = {
        QStringLiteral("Математика"),  QStringLiteral("Химия"),
        QStringLiteral("Биология"),    QStringLiteral("Астрономия"),
        QStringLiteral("Физика"),      QStringLiteral("Алгебра"),
        QStringLiteral("Геометрия"),   QStringLiteral("Психология"),
        QStringLiteral("Информатика"), QStringLiteral("Программирование"),
        QStringLiteral("Социология"),  QStringLiteral("История"),
    };
    return subjects;
}

int32_t Count(const QString &countText)
{
    // An invalid count becomes 0, which gives ContentOf an empty question list.
    return testfile::countValue(countText).value_or(0);
}

QString CheckHeader(const Header &header)
{
    if (header.countText.isEmpty() || header.title.isEmpty() || header.author.isEmpty() ||
        header.topic.isEmpty()) {
        return kMsgMissing;
    }
    // the runner's rule: a count it would refuse is refused here too
    if (!testfile::countValue(header.countText)) {
        // The count is already refused here; countTooLarge just picks the message.
        return testfile::countTooLarge(header.countText) ? kMsgTooMany : kMsgNotWhole;
    }
    // The first field to fail decides the message, so the title is reported before the topic and
    // the author.
    for (const auto &[field, text] :
         {std::pair{kFieldTitle, header.title}, std::pair{kFieldTopic, header.topic},
          std::pair{kFieldAuthor, header.author}}) {
        const QString message = CheckText(field, text);
        if (!message.isEmpty()) {
            return message;
        }
    }
    return QString();
}

QString CheckText(const QString &field, const QString &text)
{
    const auto refuse = [&](const QString &what) {
        return QStringLiteral("Поле «%1» содержит %2, который нельзя сохранить в файле теста. "
                              "Уберите или замените его.")
            .arg(field, what);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u';') {
            return refuse(QStringLiteral("символ «;»"));
        }
        if (isControl(c)) {
            return refuse(isLineBreak(c) ? QStringLiteral("перевод строки")
                                         : QStringLiteral("управляющий символ"));
        }
        QString one(c);
        // A character beyond U+FFFF takes two units; both go into the message so that it shows the
        // whole character. Surrogates are refused whatever canEncode says.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            one += text.at(i + 1);
        }
        if (!cp1251::canEncode(one) || c.isSurrogate()) {
            return refuse(QStringLiteral("символ «%1»").arg(one));
        }
    }
    // closing blanks are taken: reading a file drops them, as the format says
    return QString();
}

QString JoinLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a break, so the last line is taken too. "a\r\n\r\nb" gives
        // "a b": the stretches between adjacent breaks are empty and skipped.
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start) {
                lines.append(text.mid(start, i - start));
            }
            start = i + 1;
        }
    }
    return lines.join(u' ');
}

QString PrepareQuestion(testfile::Question &question)
{
    // Joining must come before the check, which would refuse the line breaks. The caller's
    // question keeps the joined text even when a message is returned; variants are not joined, so
    // a break there is refused.
    question.text = JoinLines(question.text);
    QString message = CheckText(kFieldQuestion, question.text);
    for (int v = 1; v <= 4 && message.isEmpty(); ++v) {
        message = CheckText(VariantField(v), question.variants[size_t(v - 1)]);
    }
    // a question left blank altogether is the teacher's to fill in later
    bool blank = ShowsEmpty(question.text);
    for (const QString &variant : question.variants) {
        blank = blank && ShowsEmpty(variant);
    }
    // The range test also guards the index below; a correct number outside 1 to 4 passes without a
    // message.
    if (message.isEmpty() && !blank && question.correct >= 1 && question.correct <= 4 &&
        ShowsEmpty(question.variants[size_t(question.correct - 1)])) {
        message = QStringLiteral("Правильным отмечен вариант ответа %1, но он пуст. Пустой вариант "
                                 "при прохождении теста не показывается, и ответить на этот "
                                 "вопрос верно будет нельзя. Введите текст варианта или отметьте "
                                 "другой.")
                      .arg(question.correct);
    }
    return message;
}

bool ShowsEmpty(const QString &variant)
{
    // reading a file drops the blanks around a value
    for (const QChar c : variant) {
        // Just U+0020 counts as blank, so a variant holding a tab is not empty.
        if (c != u' ') {
            return false;
        }
    }
    return true;
}

bool ReadsAsNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) {
        ++i;
    }
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        ++i;
    }
    // What follows the first digit is ignored: " -3x" passes, while "+ 3" and ".5" do not.
    return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
}

bool NamesAVariant(const QString &text)
{
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the system's settings.
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && (number == 1.0 || number == 2.0 || number == 3.0 || number == 4.0);
}

testfile::Content ContentOf(const Header &header)
{
    testfile::Content content;
    content.title = header.title;
    content.topic = header.topic;
    content.countText = header.countText;
    content.author = header.author;
    // The list's size must match the count Wizard takes from the same text, since Record indexes
    // by it. A negative number cast to size_t would be huge, hence the floor of 0.
    content.questions.assign(size_t(std::max<int32_t>(Count(header.countText), 0)),
                             testfile::Question());
    return content;
}

} // namespace testentry
