/*
 * Reads and writes QTI packages, zip archives whose manifest lists one XML file per question.
 * ReadPackage takes the item paths from the manifest and passes each file to ReadItem, which
 * gathers the text, the choices and the right identifiers, matches them once the document has
 * ended, and hands the result to exchange::Add. WritePackage does the reverse with manifestXml,
 * testXml and itemXml. These three share one numbering from 1, identifier "q1" and path
 * "items/q1.xml", and it must stay the same in all of them, or the references inside the package
 * break.
 */
#include "qti.h"

#include "safexml.h"
#include "ziparchive.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamWriter>

#include <functional>

namespace qti {

namespace {

// "qti-choice-interaction" (3.0) -> "choiceInteraction" (2.1): one set of names for both
QString canonical(QStringView name)
{
    // Names without the prefix, such as the HTML tags p and img, pass unchanged, so callers
    // compare against a single spelling for either version.
    if (!name.startsWith(u"qti-")) {
        return name.toString();
    }
    QString out;
    bool upper = false;
    for (const QChar c : name.mid(4)) {
        if (c == u'-') {
            upper = true;
            continue;
        }
        // The hyphen itself is dropped and only raises the next letter.
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    return out;
}

// Covers formulas, sound and video as well as images: content that would be lost if only the text
// were kept.
bool isPicture(const QString &name)
{
    return name == u"img" || name == u"object" || name == u"math" || name == u"svg" ||
           name == u"video" || name == u"audio";
}

} // namespace

// Returns "" once the item is listed in *out, even when it was refused there. A message means
// either that the file could not be read and nothing was listed, or that Add reached the question
// limit; ReadPackage has to tell the two apart.
QString ReadItem(QByteArrayView bytes, const QString &where, exchange::Imported *out)
{
    exchange::SafeXml xml(bytes);
    exchange::Source source;
    source.where = where;
    bool root = false, picture = false, inBody = false;
    int bodyLevel = 0;
    QString stem, prompt, responseId, maxChoices, otherInteraction;
    // Kept per identifier because an item may declare several responses, and the one that matters
    // is known only when the choice interaction names it.
    QHash<QString, QString> cardinalities; // response identifier -> its cardinality
    int choiceInteractions = 0;
    QHash<QString, QStringList> correct; // response identifier -> right values
    QStringList choiceIds;
    while (xml.next()) {
        const bool start = xml.token() == QXmlStreamReader::StartElement;
        if (xml.token() == QXmlStreamReader::EndElement) {
            // The depth falls below bodyLevel only at the end tag of itemBody; end tags inside the
            // body leave it at bodyLevel or above.
            if (inBody && xml.depth() < bodyLevel) {
                inBody = false;
            }
            continue;
        }
        if (xml.token() == QXmlStreamReader::Characters) {
            // Text inside a choice interaction does not get here, because the loop of that branch
            // consumes it; so the choices do not leak into the stem.
            if (inBody) {
                stem += xml.text();
            }
            continue;
        }
        if (!start) {
            continue;
        }
        const QString name = canonical(xml.name());
        // These tags separate words without any character between them: "<p>One</p><p>Two</p>"
        // would otherwise read "OneTwo". Surplus blanks at the ends are trimmed later.
        if (inBody && (name == u"p" || name == u"div" || name == u"br" || name == u"li")) {
            stem += u' ';
        }
        // The first element must be the item itself; "qti-assessment-item" passes too, as name is
        // already canonical.
        if (!root) {
            if (name != u"assessmentItem") {
                return exchange::AtLine(xml.line(), 1,
                                        QStringLiteral("вместо <assessmentItem> стоит <%1>: это "
                                                       "не задание QTI")
                                            .arg(xml.name()));
            }
            root = true;
            continue;
        }
        // Runs to the declaration's own end tag and takes values only from within correctResponse,
        // so a default value or a score mapping is not mistaken for an answer.
        if (name == u"responseDeclaration") {
            const QString id = xml.attribute(u"identifier");
            cardinalities.insert(id, xml.attribute(u"cardinality"));
            QStringList values;
            const int level = xml.depth();
            while (xml.next()) {
                if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < level) {
                    break;
                }
                if (xml.token() == QXmlStreamReader::StartElement &&
                    canonical(xml.name()) == u"correctResponse") {
                    // A second level is needed here: the end of correctResponse must leave only
                    // this inner loop, while the outer one goes on to the end of the declaration.
                    const int inner = xml.depth();
                    while (xml.next()) {
                        if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < inner) {
                            break;
                        }
                        if (xml.token() == QXmlStreamReader::StartElement &&
                            canonical(xml.name()) == u"value") {
                            values.append(xml.elementText().trimmed());
                        }
                    }
                }
            }
            correct.insert(id, values);
        } else if (name == u"itemBody") {
            inBody = true;
            bodyLevel = xml.depth();
        } else if (inBody && name == u"choiceInteraction") {
            // Counted and not just flagged: with two interactions the choices of both land in one
            // list and responseId holds the last one, so the count is what gets such an item
            // refused below.
            ++choiceInteractions;
            // 2.1 names its attributes in camel case, 3.0 with hyphens
            responseId =
                xml.attribute(u"responseIdentifier") + xml.attribute(u"response-identifier");
            // At most one of the two spellings is expected, and the other reads as empty, so
            // joining them yields the one present. With neither, maxChoices stays empty, which is
            // accepted below as a single choice.
            maxChoices = xml.attribute(u"maxChoices") + xml.attribute(u"max-choices");
            const int level = xml.depth();
            while (xml.next()) {
                if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < level) {
                    break;
                }
                if (xml.token() != QXmlStreamReader::StartElement) {
                    continue;
                }
                const QString inner = canonical(xml.name());
                if (inner == u"prompt") {
                    prompt = exchange::Collapsed(xml.elementText());
                } else if (inner == u"simpleChoice") {
                    // choiceIds and source.variants grow together, one entry each per
                    // simpleChoice, so an index in one is valid in the other. Even a choice
                    // without text must add its empty variant.
                    choiceIds.append(xml.attribute(u"identifier"));
                    QString text;
                    const int choiceLevel = xml.depth();
                    while (xml.next()) {
                        if (xml.token() == QXmlStreamReader::EndElement &&
                            xml.depth() < choiceLevel) {
                            break;
                        }
                        if (xml.token() == QXmlStreamReader::Characters) {
                            // Text is gathered at any depth within the choice, so "<b>4</b> cm"
                            // gives "4 cm".
                            text += xml.text();
                        } else if (xml.token() == QXmlStreamReader::StartElement) {
                            const QString tag = canonical(xml.name());
                            if (isPicture(tag)) {
                                picture = true;
                            }
                            // Feedback is a comment on the choice; unless skipped, its text would
                            // be joined to the variant.
                            if (tag == u"feedbackInline") {
                                xml.skip();
                            }
                        }
                    }
                    source.variants.append(exchange::Collapsed(text));
                } else if (isPicture(inner)) {
                    // A picture beside the choices or between them also makes the item unfit.
                    picture = true;
                }
            }
        } else if (inBody && name.endsWith(u"Interaction")) {
            // Its content is skipped, so inner labels do not enter the stem. The name is kept both
            // for the refusal text and as the sign that the item asks for something else too.
            otherInteraction = name;
            xml.skip();
        } else if (inBody && isPicture(name)) {
            picture = true;
        } else if (!inBody) {
            // Applies only outside the body. Inside it an unknown tag falls through all branches,
            // and its children are read as part of the stem.
            xml.skip(); // outcomes, response processing, stylesheets
        }
    }
    // Checked before anything is matched or added, as a broken document may have left a choice or
    // a declaration half read.
    if (xml.failed()) {
        return xml.error();
    }
    if (!root) {
        return QStringLiteral("в файле нет элемента <assessmentItem>");
    }
    // The question may stand in the body, in the prompt or in both. The outer call trims the
    // joining blank when one is empty: stem "" and prompt "2 + 2?" give "2 + 2?".
    source.text = exchange::Collapsed(exchange::Collapsed(stem) + u' ' + prompt);
    // An undeclared identifier gives an empty list, so right stays empty and Fit reports that no
    // right answer is given.
    const QStringList rights = correct.value(responseId);
    const QString cardinality = cardinalities.value(responseId);
    for (const QString &value : rights) {
        // Turns identifiers into positions: choices A, B, C with the value "C" give right = [2],
        // which becomes answer 3. A value that names no choice is dropped.
        const qsizetype at = choiceIds.indexOf(value);
        if (at >= 0) {
            source.right.append(int(at));
        }
    }
    // Goes from the broadest mismatch to the narrowest, and the first match supplies the reason.
    // No choice interaction means another type, more than one interaction means several questions,
    // and only a single choice is examined for its number of answers and for pictures.
    if (!otherInteraction.isEmpty() && choiceInteractions == 0) {
        source.otherType = otherInteraction;
    } else if (choiceInteractions == 0) {
        source.otherType = QStringLiteral("без выбора ответа");
    } else if (choiceInteractions > 1 || !otherInteraction.isEmpty()) {
        source.problem = QStringLiteral("в задании несколько вопросов, а тест берёт по одному");
    } else if (cardinality == u"multiple" || (maxChoices != u"1" && !maxChoices.isEmpty())) {
        // The limit must be absent or exactly "1". A value of "0", which means no limit in QTI, is
        // therefore refused even when the cardinality is "single".
        source.otherType = QStringLiteral("выбор нескольких ответов");
    } else if (picture) {
        source.problem = QStringLiteral("в вопросе есть рисунок, а тест хранит только текст");
    }
    return exchange::Add(out, source);
}

// Trouble with the archive or the manifest ends the import at once, since without them the items
// are unknown. Trouble with a single item becomes a refused entry, and the loop continues.
QString ReadPackage(QByteArrayView bytes, exchange::Imported *out)
{
    exchange::ZipReader zip;
    if (QString problem = zip.open(bytes); !problem.isEmpty()) {
        return problem;
    }
    QByteArray manifest;
    if (QString problem = zip.read(QStringLiteral("imsmanifest.xml"), &manifest);
        !problem.isEmpty()) {
        return problem;
    }
    QStringList items;
    QString testHref;
    {
        exchange::SafeXml xml(manifest);
        while (xml.next()) {
            if (xml.token() != QXmlStreamReader::StartElement || xml.name() != u"resource") {
                continue;
            }
            const QString type = xml.attribute(u"type");
            const QString href = xml.attribute(u"href");
            // Prefixes are compared, so every minor version passes, "imsqti_item_xmlv2p1" as well
            // as "imsqti_item_xmlv2p2".
            if (type.startsWith(u"imsqti_item_xmlv2p") || type.startsWith(u"imsqti_item_xmlv3p")) {
                items.append(href);
            } else if (testHref.isEmpty() && (type.startsWith(u"imsqti_test_xmlv2p") ||
                                              type.startsWith(u"imsqti_test_xmlv3p"))) {
                testHref = href;
            }
        }
        // A manifest broken halfway is refused whole, although some items may already have been
        // collected from it.
        if (xml.failed()) {
            return QStringLiteral("imsmanifest.xml: ") + xml.error();
        }
    }
    if (items.isEmpty()) {
        return QStringLiteral("в imsmanifest.xml не перечислено ни одного задания QTI");
    }
    // The test file serves only for the title, so failing to read it is ignored and the items are
    // still imported.
    if (!testHref.isEmpty()) {
        QByteArray test;
        if (zip.read(QDir::cleanPath(testHref), &test).isEmpty()) {
            exchange::SafeXml xml(test);
            if (xml.next() && xml.token() == QXmlStreamReader::StartElement) {
                out->title = xml.attribute(u"title").trimmed();
            }
        }
    }
    for (const QString &href : items) {
        // Asked before the next item is unpacked; entries left in *out by earlier reading count as
        // well.
        if (qsizetype(out->entries.size()) >= exchange::kMaxRead) {
            return exchange::TooManyMessage();
        }
        // Cleaning resolves inner steps, so a path that climbs out shows it at the start:
        // "items/../../a.xml" becomes "../a.xml" and is caught by the test below, while
        // "items/../a.xml" becomes "a.xml" and is read.
        const QString path = QDir::cleanPath(href);
        const QString where = QStringLiteral("файл %1").arg(path);
        QByteArray item;
        QString problem;
        if (path.startsWith(u'/') || path.startsWith(QStringLiteral(".."))) {
            problem = QStringLiteral("путь ведёт за пределы пакета");
        } else if (problem = zip.read(path, &item); problem.isEmpty()) {
            problem = ReadItem(item, where, out);
        }
        // The two conditions that end the loop early and not just one item. The limit message has
        // a fixed text, so comparing with it separates Add's stop from a fault in the item.
        if (problem == exchange::TooManyMessage() || zip.exhausted()) {
            return problem;
        }
        if (!problem.isEmpty()) {
            // one damaged item is listed; the others are still read
            exchange::Source source;
            // ReadItem returned before listing anything, so this is the item's only entry. Fit
            // looks at problem before the text and the variants, so leaving those empty does not
            // change the reason shown.
            source.where = where;
            source.problem = problem;
            if (QString stop = exchange::Add(out, source); !stop.isEmpty()) {
                return stop;
            }
        }
    }
    return QString();
}

namespace {

const QString kItemNs = QStringLiteral("http://www.imsglobal.org/xsd/imsqti_v2p1");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// n counts from 1 and must be the number under which testXml and manifestXml refer to this
// question.
QByteArray itemXml(const testfile::Question &q, int32_t n)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    // Both namespaces are declared before the start tag and so belong to the root element.
    // Elements written later without a namespace inherit the default one.
    w.writeDefaultNamespace(kItemNs);
    w.writeNamespace(kXsi, QStringLiteral("xsi"));
    w.writeStartElement(kItemNs, QStringLiteral("assessmentItem"));
    w.writeAttribute(kXsi, QStringLiteral("schemaLocation"),
                     kItemNs + QStringLiteral(" http://www.imsglobal.org/xsd/qti/qtiv2p1/"
                                              "imsqti_v2p1.xsd"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("q%1").arg(n));
    w.writeAttribute(QStringLiteral("title"), QStringLiteral("Вопрос %1").arg(n));
    w.writeAttribute(QStringLiteral("adaptive"), QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("timeDependent"), QStringLiteral("false"));
    w.writeStartElement(QStringLiteral("responseDeclaration"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RESPONSE"));
    w.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
    w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("identifier"));
    w.writeStartElement(QStringLiteral("correctResponse"));
    // Must equal the identifier of one simpleChoice below: answer 3 gives "C3", the third choice.
    // ReadItem matches the two in the same way.
    w.writeTextElement(QStringLiteral("value"), QStringLiteral("C%1").arg(q.correct));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("outcomeDeclaration"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("SCORE"));
    w.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
    w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("float"));
    w.writeStartElement(QStringLiteral("defaultValue"));
    w.writeTextElement(QStringLiteral("value"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("itemBody"));
    w.writeStartElement(QStringLiteral("choiceInteraction"));
    w.writeAttribute(QStringLiteral("responseIdentifier"), QStringLiteral("RESPONSE"));
    w.writeAttribute(QStringLiteral("shuffle"), QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("maxChoices"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("prompt"), q.text);
    // empty variants stay in their place so that the right one keeps its number
    int last = 0;
    // Trailing empty variants are cut, inner ones are not: "5", "", "", "7" gives last = 4 with C2
    // and C3 empty, while "5", "", "", "" with answer 1 gives last = 1.
    for (int v = 1; v <= 4; ++v) {
        if (!q.variants[size_t(v - 1)].isEmpty() || v == q.correct) {
            last = v;
        }
    }
    for (int v = 1; v <= last; ++v) {
        w.writeStartElement(QStringLiteral("simpleChoice"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("C%1").arg(v));
        w.writeCharacters(q.variants[size_t(v - 1)]);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    // An empty element takes the attribute written after it and needs no end call, so the next
    // writeEndElement closes assessmentItem. The standard template named here scores by comparing
    // the response with correctResponse.
    w.writeEmptyElement(QStringLiteral("responseProcessing"));
    w.writeAttribute(QStringLiteral("template"),
                     QStringLiteral("http://www.imsglobal.org/question/qti_v2p1/rptemplates/"
                                    "match_correct"));
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

QByteArray testXml(const testfile::Content &content)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeDefaultNamespace(kItemNs);
    w.writeStartElement(kItemNs, QStringLiteral("assessmentTest"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("test"));
    w.writeAttribute(QStringLiteral("title"), content.title);
    w.writeStartElement(QStringLiteral("testPart"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("part1"));
    w.writeAttribute(QStringLiteral("navigationMode"), QStringLiteral("linear"));
    w.writeAttribute(QStringLiteral("submissionMode"), QStringLiteral("individual"));
    w.writeStartElement(QStringLiteral("assessmentSection"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("section1"));
    w.writeAttribute(QStringLiteral("title"), content.topic);
    w.writeAttribute(QStringLiteral("visible"), QStringLiteral("true"));
    for (size_t i = 0; i < content.questions.size(); ++i) {
        // Only references are written. The paths are relative to test.xml, which lies at the root
        // of the package, and must match the names WritePackage gives the items.
        w.writeEmptyElement(QStringLiteral("assessmentItemRef"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("q%1").arg(i + 1));
        w.writeAttribute(QStringLiteral("href"), QStringLiteral("items/q%1.xml").arg(i + 1));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// The count is enough, because identifiers and paths follow from the question's number alone.
QByteArray manifestXml(size_t count)
{
    const QString ns = QStringLiteral("http://www.imsglobal.org/xsd/imscp_v1p1");
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("manifest"));
    w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("manifest"));
    w.writeStartElement(QStringLiteral("metadata"));
    w.writeTextElement(QStringLiteral("schema"), QStringLiteral("QTIv2.1 Package"));
    w.writeTextElement(QStringLiteral("schemaversion"), QStringLiteral("1.0.0"));
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("organizations"));
    w.writeStartElement(QStringLiteral("resources"));
    // Writes one resource with its file entry. inside, when set, adds further children before the
    // end tag, which is why it is a callback and not a call made afterwards.
    const auto resource = [&](const QString &id, const QString &type, const QString &href,
                              const std::function<void()> &inside) {
        w.writeStartElement(QStringLiteral("resource"));
        w.writeAttribute(QStringLiteral("identifier"), id);
        w.writeAttribute(QStringLiteral("type"), type);
        w.writeAttribute(QStringLiteral("href"), href);
        w.writeEmptyElement(QStringLiteral("file"));
        w.writeAttribute(QStringLiteral("href"), href);
        if (inside) {
            inside();
        }
        w.writeEndElement();
    };
    // The test names each item as a dependency: a count of 2 gives references to q1 and q2, the
    // identifiers of the resources written below.
    resource(QStringLiteral("test"), QStringLiteral("imsqti_test_xmlv2p1"),
             QStringLiteral("test.xml"), [&] {
                 for (size_t i = 0; i < count; ++i) {
                     w.writeEmptyElement(QStringLiteral("dependency"));
                     w.writeAttribute(QStringLiteral("identifierref"),
                                      QStringLiteral("q%1").arg(i + 1));
                 }
             });
    for (size_t i = 0; i < count; ++i) {
        // The empty braces make an empty function, so an item gets no children besides its file.
        // The type is one that ReadPackage recognises, which lets a written package be read back.
        resource(QStringLiteral("q%1").arg(i + 1), QStringLiteral("imsqti_item_xmlv2p1"),
                 QStringLiteral("items/q%1.xml").arg(i + 1), {});
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

} // namespace

// The manifest's name and place at the root are fixed, as ReadPackage looks it up by exactly that
// name. The result is whatever finish reports.
QString WritePackage(const testfile::Content &content, QByteArray *out)
{
    exchange::ZipWriter zip;
    zip.add(QStringLiteral("imsmanifest.xml"), manifestXml(content.questions.size()));
    zip.add(QStringLiteral("test.xml"), testXml(content));
    for (size_t i = 0; i < content.questions.size(); ++i) {
        // The index counts from 0 and the names from 1: questions[0] is stored as "items/q1.xml"
        // and carries the identifier "q1".
        zip.add(QStringLiteral("items/q%1.xml").arg(i + 1),
                itemXml(content.questions[i], int32_t(i + 1)));
    }
    return zip.finish(out);
}

} // namespace qti
