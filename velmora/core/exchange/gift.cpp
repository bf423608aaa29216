/*
 * Reads GIFT questions into an exchange::Imported and writes a test out as GIFT. Read gathers
 * lines into blocks that end at a blank line and passes each to readBlock, which hands a question
 * on to exchange::Add; a message that is not empty stops the reading. Blocks are cut up while
 * their backslashes are still in place, and shown removes them only from the finished pieces,
 * since an unescaped "=" or "}" could no longer be told from markup. Write relies on Escape, which
 * shares its set of special characters with unescape.
 */
#include "gift.h"

#include "safexml.h"
#include "spreadsheet.h"

namespace gift {

namespace {

bool isSpecial(QChar c)
{
    return c == u'~' || c == u'=' || c == u'#' || c == u'{' || c == u'}' || c == u':' || c == u'\\';
}

// Position of the first c at or after from that no backslash escapes; -1 if none.
qsizetype findPlain(QStringView text, QChar c, qsizetype from)
{
    // A backslash always takes the next character with it, so in "\\}" the two backslashes form a
    // pair and the brace still counts as plain.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
        } else if (text.at(i) == c) {
            return i;
        }
    }
    return -1;
}

qsizetype findPlain(QStringView text, QStringView what, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
        } else if (text.mid(i).startsWith(what)) {
            return i;
        }
    }
    return -1;
}

// A backslash before a character that is neither "n" nor special stays in the text, as does one at
// the very end. Pairs are taken from the left, so a doubled backslash followed by "n" gives a
// backslash and "n", not a line break.
QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (isSpecial(next)) {
                out += next;
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

enum class Markup { Moodle, Html, Plain, Markdown };

// Unescaping comes before the HTML reading, so that a tag written with "\=" in its attributes is
// an ordinary tag by then. Markdown is treated like plain text, its signs left in.
QString shown(QStringView raw, Markup markup, bool *picture)
{
    const QString text = unescape(raw);
    // plain text is taken as written, blanks inside included
    return markup == Markup::Html || markup == Markup::Moodle ? exchange::HtmlToText(text, picture)
                                                              : text.trimmed();
}

// One question block; adds it (or keeps the category) and returns the message that ends the
// reading.
QString readBlock(QStringView block, qint64 line, exchange::Imported *out)
{
    QStringView rest = block.trimmed();
    if (rest.startsWith(u"$CATEGORY:", Qt::CaseInsensitive)) {
        QString category = rest.mid(10).trimmed().toString();
        // Only the last part of the path becomes the topic: "$course$/top/Физика" gives "Физика".
        // Without a slash the index is -1 and the whole text is taken.
        const qsizetype slash = category.lastIndexOf(u'/');
        out->topic = category.mid(slash + 1).trimmed();
        return QString();
    }
    exchange::Source source;
    source.where = QStringLiteral("строка %1").arg(line);
    if (rest.startsWith(u"::")) {
        // The search starts after the opening "::". The title is dropped; if its closing "::" is
        // absent, the text stays as it is, colons included.
        const qsizetype end = findPlain(rest, u"::", 2);
        if (end >= 0) {
            rest = rest.mid(end + 2).trimmed();
        }
    }
    Markup markup = Markup::Moodle;
    for (const auto &[mark, kind] :
         {std::pair{u"[html]", Markup::Html}, std::pair{u"[moodle]", Markup::Moodle},
          std::pair{u"[plain]", Markup::Plain}, std::pair{u"[markdown]", Markup::Markdown}}) {
        if (rest.startsWith(QStringView(mark), Qt::CaseInsensitive)) {
            markup = kind;
            rest = rest.mid(QStringView(mark).size());
            break;
        }
    }
    bool picture = false;
    const qsizetype open = findPlain(rest, u'{', 0);
    // A block with no answers is still passed to Add, marked with its type, rather than dropped
    // here.
    if (open < 0) {
        source.text = shown(rest, markup, &picture);
        source.otherType = QStringLiteral("описание без ответов");
        return exchange::Add(out, source);
    }
    const qsizetype close = findPlain(rest, u'}', open + 1);
    if (close < 0) {
        source.text = shown(rest.left(open), markup, &picture);
        source.problem = QStringLiteral("нет закрывающей скобки «}» после ответов");
        return exchange::Add(out, source);
    }
    const QString before = shown(rest.left(open), markup, &picture);
    const QString after = shown(rest.mid(close + 1), markup, &picture);
    // text after the answers: the answers fill the gap in the sentence
    source.text = after.isEmpty() ? before : before + QStringLiteral(" _____ ") + after;
    QStringView answers = rest.mid(open + 1, close - open - 1).trimmed();
    // General feedback has to go before the type is decided: its text may hold "~" or "=", and a
    // block with nothing but "####" feedback would otherwise start with "#" and pass for a numeric
    // question instead of an essay.
    if (const qsizetype general = findPlain(answers, u"####", 0); general >= 0) {
        answers = answers.left(general).trimmed();
    }
    // The part before the first "#", so that "TRUE#feedback" is still seen as true or false.
    const QString bare = answers.toString().section(u'#', 0, 0).trimmed().toUpper();
    if (answers.isEmpty()) {
        source.otherType = QStringLiteral("эссе");
    } else if (answers.startsWith(u'#')) {
        source.otherType = QStringLiteral("числовой ответ");
    } else if (findPlain(answers, u'~', 0) < 0 && findPlain(answers, u"->", 0) >= 0) {
        // only a choice question has "~", so "->" in one of its answers is text
        source.otherType = QStringLiteral("на соответствие");
    } else if (bare == u"T" || bare == u"F" || bare == u"TRUE" || bare == u"FALSE") {
        source.otherType = QStringLiteral("верно или неверно");
    } else {
        // answers start at each "=" or "~" that no backslash escapes
        bool anyWrong = false;
        // Text before the first mark is ignored. With no mark at all the loop below does not run,
        // no variant is added, and the question ends up as a short answer.
        qsizetype i = 0;
        while (i < answers.size() && answers.at(i) != u'=' && answers.at(i) != u'~') {
            ++i;
        }
        while (i < answers.size()) {
            const QChar mark = answers.at(i);
            qsizetype end = i + 1;
            while (end < answers.size() && answers.at(end) != u'=' && answers.at(end) != u'~') {
                // Skips the escaped character too. After a backslash in last place end is one past
                // the size, which is why it is clamped below.
                if (answers.at(end) == u'\\') {
                    ++end;
                }
                ++end;
            }
            QStringView answer = answers.mid(i + 1, std::min(end, answers.size()) - i - 1);
            if (const qsizetype feedback = findPlain(answer, u'#', 0); feedback >= 0) {
                answer = answer.left(feedback);
            }
            answer = answer.trimmed();
            // The mark gives the default weight and a "%...%" prefix overrides it: "~%100%" is a
            // right answer, "=%50%" only a partial one. Zero, negative or unreadable weights leave
            // the variant wrong.
            double weight = mark == u'=' ? 100 : 0;
            if (answer.startsWith(u'%')) {
                const qsizetype percent = answer.indexOf(u'%', 1);
                // Without a second "%" the sign is part of the answer's text.
                if (percent > 0) {
                    weight = answer.mid(1, percent - 1).toDouble();
                    answer = answer.mid(percent + 1).trimmed();
                }
            }
            anyWrong = anyWrong || mark == u'~';
            if (weight >= 100) {
                // The size before the append below is the index this variant is about to get, so
                // this must come first.
                source.right.append(int(source.variants.size()));
            } else if (weight > 0) {
                source.partial = true;
            }
            source.variants.append(shown(answer, markup, &picture));
            i = end;
        }
        // What counts is the "~" mark, not the weight: a question whose "~" answers all weigh 100
        // is still a choice question.
        if (!anyWrong) {
            source.otherType = QStringLiteral("краткий ответ");
        }
    }
    // Checked last, because the question text and every variant may have set the flag on the way.
    if (picture) {
        source.problem = QStringLiteral("в вопросе есть рисунок, а тест хранит только текст");
    }
    return exchange::Add(out, source);
}

} // namespace

QString Read(QByteArrayView bytes, exchange::Imported *out)
{
    const QString text = spreadsheet::DecodeText(bytes);
    QString block;
    qint64 line = 0, blockLine = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // With "<=" a text that ends in a line break gets one more, empty line. The loop still ends,
    // as the last line puts start at n + 1.
    while (start <= n) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = n;
        }
        ++line;
        QStringView current = QStringView(text).mid(start, end - start);
        if (current.endsWith(u'\r')) {
            current.chop(1);
        }
        const QStringView trimmed = current.trimmed();
        // A comment line is counted but neither joins the block nor ends it, so a question may go
        // on after it.
        if (trimmed.startsWith(u"//")) {
            // a comment line
        } else if (trimmed.isEmpty()) {
            if (!block.trimmed().isEmpty()) {
                if (QString stop = readBlock(block, blockLine, out); !stop.isEmpty()) {
                    return stop;
                }
            }
            block.clear();
        } else {
            if (block.isEmpty()) {
                // The block is reported by the number of its first line, counted from 1 with blank
                // and comment lines included.
                blockLine = line;
            }
            block += current;
            block += u'\n';
        }
        start = end + 1;
    }
    // The last block may have no blank line after it.
    if (!block.trimmed().isEmpty()) {
        return readBlock(block, blockLine, out);
    }
    return QString();
}

// "a=b" becomes "a\=b". The backslash is itself in the set, so one that stands before an "n" in
// the text is doubled and does not come back as a line break.
QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (isSpecial(c)) {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

QByteArray Write(const testfile::Content &content)
{
    QString text;
    text.reserve(qsizetype(content.questions.size()) * 160);
    text += QStringLiteral("// ") + content.title + u'\n';
    text += QStringLiteral("// Автор: ") + content.author + QStringLiteral("\n\n");
    text += QStringLiteral("$CATEGORY: $course$/top/") + content.topic + QStringLiteral("\n\n");
    for (size_t i = 0; i < content.questions.size(); ++i) {
        const testfile::Question &q = content.questions[i];
        text += QStringLiteral("::Вопрос %1::[plain]").arg(i + 1);
        text += Escape(q.text);
        text += QStringLiteral(" {\n");
        // empty variants stay in their place so that the right one keeps its number
        int last = 0;
        // last is the highest place that has a text or is the right answer; empty places after it
        // are not written. With texts in 1 and 3 and answer 1 it is 3, and place 2 becomes a bare
        // "~".
        for (int v = 1; v <= 4; ++v) {
            if (!q.variants[size_t(v - 1)].isEmpty() || v == q.correct) {
                last = v;
            }
        }
        for (int v = 1; v <= last; ++v) {
            const QString &variant = q.variants[size_t(v - 1)];
            text += v == q.correct ? QStringLiteral("\t=") : QStringLiteral("\t~");
            // "%" has no escape: a text that starts with it gets its weight first
            if (variant.startsWith(u'%')) {
                // A right answer "%5 соли" is written as "=%100%%5 соли"; readBlock takes "100" up
                // to the second "%" and keeps "%5 соли".
                text += v == q.correct ? QStringLiteral("%100%") : QStringLiteral("%0%");
            }
            text += Escape(variant);
            text += u'\n';
        }
        // without a wrong answer GIFT reads a short-answer question
        if (last <= 1) {
            // The empty "~" is enough for readBlock to set anyWrong, which keeps this a choice
            // question.
            text += QStringLiteral("\t~\n");
        }
        text += QStringLiteral("}\n\n");
    }
    return text.toUtf8();
}

} // namespace gift
