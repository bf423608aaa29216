/*
 * Turns what a reader collected into test questions or into reasons for refusal. Readers call Add
 * for each question; it runs Fit, always lists an entry, and stores a question only when Fit gave
 * no reason. A message from Add itself is different: it means the whole reading must stop.
 */
#include "imported.h"

#include "authoring/testentry.h"

namespace exchange {

QString TooManyMessage()
{
    return QStringLiteral("В файле больше %1 вопросов, а тест может содержать не больше %1. "
                          "Разделите файл на части.")
        .arg(kMaxRead);
}

QString AtLine(qint64 line, qint64 column, const QString &what)
{
    return QStringLiteral("строка %1, столбец %2: %3").arg(line).arg(column).arg(what);
}

// A blank is only remembered until the next visible character, so leading and trailing runs
// vanish: " a \n b " gives "a b".
QString Simplified(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank) {
            out += u' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

QString Collapsed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!text.at(i).isSpace()) {
            out += text.at(i++);
            continue;
        }
        // The run is measured first, because a line break anywhere in it decides its fate: "a  b\n
        // c" gives "a  b c".
        const qsizetype start = i;
        bool lineBreak = false;
        while (i < n && text.at(i).isSpace()) {
            lineBreak = lineBreak || text.at(i) == u'\n' || text.at(i) == u'\r';
            ++i;
        }
        out += lineBreak ? QStringView(u" ") : QStringView(text).mid(start, i - start);
    }
    return out.trimmed();
}

// The first failing check names the reason, so their order matters; *question is untouched on
// refusal.
QString Fit(const Source &source, testfile::Question *question)
{
    if (!source.otherType.isEmpty()) {
        return QStringLiteral("вопрос другого типа: %1").arg(source.otherType);
    }
    if (!source.problem.isEmpty()) {
        return source.problem;
    }
    // Must precede the copying below, which indexes the four slots of q.variants by position.
    if (source.variants.size() > 4) {
        return QStringLiteral("вариантов ответа %1, а в тесте их не больше четырёх")
            .arg(source.variants.size());
    }
    if (source.right.size() > 1 || source.partial) {
        return QStringLiteral("несколько правильных ответов, а в тесте правильный ответ один");
    }
    if (source.right.isEmpty() || source.right.first() < 0 ||
        source.right.first() >= source.variants.size()) {
        return QStringLiteral("не указан правильный ответ");
    }
    if (source.variants.at(source.right.first()).trimmed().isEmpty()) {
        return QStringLiteral("правильный вариант ответа пуст");
    }
    testfile::Question q;
    q.text = testentry::JoinLines(source.text).trimmed();
    if (q.text.isEmpty()) {
        return QStringLiteral("нет текста вопроса");
    }
    // Blank variants keep their slot; otherwise q.correct would point at another text.
    for (qsizetype v = 0; v < source.variants.size(); ++v) {
        q.variants[size_t(v)] = source.variants.at(v).trimmed();
    }
    // Position 2 in source becomes answer 3 in the test.
    q.correct = source.right.first() + 1;
    QString message = testentry::CheckText(testentry::kFieldQuestion, q.text);
    for (int v = 1; v <= 4 && message.isEmpty(); ++v) {
        message = testentry::CheckText(testentry::VariantField(v), q.variants[size_t(v - 1)]);
    }
    if (!message.isEmpty()) {
        return message;
    }
    *question = std::move(q);
    return QString();
}

QString Add(Imported *into, const Source &source)
{
    // Refused questions count too, as entries holds both.
    if (qsizetype(into->entries.size()) >= kMaxRead) {
        return TooManyMessage();
    }
    testfile::Question question;
    // Initializers run left to right, and Fit fills question before it is moved below.
    Entry entry{source.where, testentry::JoinLines(source.text).trimmed(), Fit(source, &question)};
    if (entry.reason.isEmpty()) {
        into->questions.push_back(std::move(question));
    }
    into->entries.push_back(std::move(entry));
    return QString();
}

} // namespace exchange
