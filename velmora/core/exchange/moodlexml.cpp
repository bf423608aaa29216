/*
 * Converts between a quiz document and test questions in both directions. Read walks the XML once:
 * it checks the root, collects each question's text and answers into a Source, and hands that to
 * exchange::Add, which decides whether it fits. Category questions only set the topic. Questions
 * added before an XML error stay in *out, so the caller must look at the returned message. Write
 * streams the same structure back, marking question and answer texts as plain so that textOf does
 * not interpret them as HTML.
 */
#include "moodlexml.h"

#include "safexml.h"

#include <QHash>

#include <QXmlStreamWriter>

namespace moodlexml {

namespace {

QString typeName(const QString &type)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("truefalse"), QStringLiteral("верно или неверно")},
        {QStringLiteral("shortanswer"), QStringLiteral("краткий ответ")},
        {QStringLiteral("numerical"), QStringLiteral("числовой ответ")},
        {QStringLiteral("essay"), QStringLiteral("эссе")},
        {QStringLiteral("matching"), QStringLiteral("на соответствие")},
        {QStringLiteral("description"), QStringLiteral("описание без ответов")},
        {QStringLiteral("cloze"), QStringLiteral("вложенные ответы")},
        {QStringLiteral("calculated"), QStringLiteral("вычисляемый")},
    };
    // A type outside the table is shown under its own name, an empty one as not given.
    return names.value(type, type.isEmpty() ? QStringLiteral("тип не указан") : type);
}

// The text of a <questiontext>, <answer> or <name>: its <text> child, HTML
// unless its format says otherwise.
QString textOf(exchange::SafeXml &xml, bool *picture)
{
    // The format belongs to the start tag the reader stands on, so it is taken before next() moves
    // away.
    const QString format = xml.attribute(u"format");
    QString text;
    const int level = xml.depth();
    while (xml.next()) {
        // An end tag is seen with the depth already lowered, so a depth below level can only mean
        // the end of the element this loop started in. The other reading loops rely on the same
        // test.
        if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < level) {
            break;
        }
        if (xml.token() == QXmlStreamReader::StartElement) {
            // Only a direct child counts; everything else is skipped whole, so a <text> inside an
            // answer's <feedback> cannot replace the answer.
            if (xml.name() == u"text" && xml.depth() == level + 1) {
                text = xml.elementText();
            } else {
                xml.skip(); // feedback, files and tags of an answer
            }
        }
    }
    if (format == u"plain_text" || format == u"markdown") {
        return text.trimmed();
    }
    return exchange::HtmlToText(text, picture);
}

} // namespace

QString Read(QByteArrayView bytes, exchange::Imported *out)
{
    exchange::SafeXml xml(bytes);
    bool root = false;
    int number = 0;
    while (xml.next()) {
        if (xml.token() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (!root) {
            // The first element decides: any other root ends the reading before a question is
            // added.
            if (xml.name() != u"quiz") {
                return exchange::AtLine(xml.line(), 1,
                                        QStringLiteral("вместо <quiz> стоит <%1>: это не файл "
                                                       "вопросов Moodle XML")
                                            .arg(xml.name()));
            }
            root = true;
            continue;
        }
        if (xml.name() != u"question" || xml.depth() != 2) {
            xml.skip();
            continue;
        }
        const QString type = xml.attribute(u"type");
        // Taken at the start tag, since the inner loop moves the reader on to the question's end.
        const qint64 line = xml.line();
        exchange::Source source;
        source.where = QStringLiteral("строка %1").arg(line);
        bool picture = false;
        QString category;
        const int level = xml.depth();
        while (xml.next()) {
            if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < level) {
                break;
            }
            if (xml.token() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == u"questiontext") {
                source.text = textOf(xml, &picture);
            } else if (xml.name() == u"category") {
                category = textOf(xml, nullptr);
            } else if (xml.name() == u"answer") {
                // An absent or unreadable fraction converts to 0 and so marks a wrong answer. Two
                // answers of 50 leave right empty but set partial, which Fit refuses as several
                // right answers.
                const double fraction = xml.attribute(u"fraction").toDouble();
                if (fraction >= 100) {
                    // The variant is appended only after this, so the current size is its 0-based
                    // position: fractions 0, 100, 0 give right = [1], which Fit turns into answer
                    // 2.
                    source.right.append(int(source.variants.size()));
                } else if (fraction > 0) {
                    source.partial = true;
                }
                source.variants.append(textOf(xml, &picture));
            } else {
                xml.skip();
            }
        }
        // A question cut off by an XML error is not added; the error is returned after the loop.
        if (xml.failed()) {
            break;
        }
        if (type == u"category") {
            // "$course$/top/Algebra" gives "Algebra". Without a slash lastIndexOf returns -1 and
            // the whole text is kept. A later category replaces an earlier one.
            const qsizetype slash = category.lastIndexOf(u'/');
            out->topic = category.mid(slash + 1).trimmed();
            continue;
        }
        ++number;
        // A foreign type outranks a picture as the reason, since removing the picture would not
        // make the question fit.
        if (type != u"multichoice") {
            source.otherType = typeName(type);
        } else if (picture) {
            source.problem = QStringLiteral("в вопросе есть рисунок, а тест хранит только текст");
        }
        if (QString stop = exchange::Add(out, source); !stop.isEmpty()) {
            return stop;
        }
    }
    // Asked before the root check, so that broken XML reports its own error and not an absent
    // <quiz>.
    if (xml.failed()) {
        return xml.error();
    }
    if (!root) {
        return QStringLiteral("в файле нет элемента <quiz>");
    }
    return QString();
}

QByteArray Write(const testfile::Content &content)
{
    QByteArray bytes;
    // Only an estimate to save reallocations; the array grows past it when texts are long.
    bytes.reserve(qsizetype(content.questions.size()) * 900);
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("quiz"));
    const auto text = [&](const QString &element, const QString &value, bool format) {
        w.writeStartElement(element);
        if (format) {
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
        }
        w.writeTextElement(QStringLiteral("text"), value);
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("question"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
    // Read takes the part after the last slash, so the prefix is dropped again on import.
    text(QStringLiteral("category"), QStringLiteral("$course$/top/") + content.topic, false);
    w.writeEndElement();
    for (size_t i = 0; i < content.questions.size(); ++i) {
        const testfile::Question &q = content.questions[i];
        w.writeStartElement(QStringLiteral("question"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        text(QStringLiteral("name"), QStringLiteral("Вопрос %1").arg(i + 1), false);
        text(QStringLiteral("questiontext"), q.text, true);
        text(QStringLiteral("generalfeedback"), QString(), true);
        w.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        w.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
        w.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
        w.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
        // empty variants stay in their place so that the right one keeps its number
        int last = 0;
        // Finds the last variant worth writing. With "a", "", "c", "" and answer 3, last is 3: the
        // empty second is written and the fourth is not. The right variant counts even when it is
        // empty, so an answer with fraction 100 is there.
        for (int v = 1; v <= 4; ++v) {
            if (!q.variants[size_t(v - 1)].isEmpty() || v == q.correct) {
                last = v;
            }
        }
        for (int v = 1; v <= last; ++v) {
            w.writeStartElement(QStringLiteral("answer"));
            w.writeAttribute(QStringLiteral("fraction"),
                             v == q.correct ? QStringLiteral("100") : QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
            w.writeTextElement(QStringLiteral("text"), q.variants[size_t(v - 1)]);
            text(QStringLiteral("feedback"), QString(), true);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

} // namespace moodlexml
