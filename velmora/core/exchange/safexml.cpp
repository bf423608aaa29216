/*
 * Reads XML under limits and turns HTML fragments into plain text. SafeXml::next() drives the
 * parser and keeps m_depth, on which elementText() and skip() rely to find the end of the element
 * they started in. A refusal of its own is kept in m_error and ends the reading for good, while
 * syntax errors stay in the Qt reader; error() joins both into one message. Since next() returns
 * false both at a normal end and at an error, callers have to ask failed() or error() after their
 * loop. HtmlToText works apart from this, by a single scan that needs no well-formed input.
 */
#include "safexml.h"

#include "imported.h"

#include <QHash>

namespace exchange {

SafeXml::SafeXml(QByteArrayView data)
    : m_xml(QByteArray::fromRawData(data.data(), data.size())) // no copy: data outlives the reader
{
    // entities are never loaded from outside; a DTD ends the reading anyway
    m_xml.setEntityResolver(nullptr);
}

// Comments, processing instructions and the document's start and end are passed over. The depth
// counts the current element on its start and no longer on its end: <a><b/></a> gives 1, 2, 1, 0.
// Code that looks for an element's own end by "depth < level" depends on this.
bool SafeXml::next()
{
    while (m_error.isEmpty() && !m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Qt counts columns from 0 and lines from 1, hence the + 1 for the column alone.
            m_error = AtLine(m_xml.lineNumber(), m_xml.columnNumber() + 1,
                             QStringLiteral("объявление типа документа (DOCTYPE) не принимается"));
            return false;
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxXmlDepth) {
                m_error =
                    AtLine(m_xml.lineNumber(), m_xml.columnNumber() + 1,
                           QStringLiteral("элементы вложены глубже %1 уровней").arg(kMaxXmlDepth));
                return false;
            }
            return true;
        case QXmlStreamReader::EndElement:
            --m_depth;
            return true;
        case QXmlStreamReader::Characters:
            return true;
        case QXmlStreamReader::EntityReference:
            m_error =
                AtLine(m_xml.lineNumber(), m_xml.columnNumber() + 1,
                       QStringLiteral("неизвестная ссылка на сущность «%1»").arg(m_xml.name()));
            return false;
        // m_error stays empty here, as error() builds the message from the reader's own state.
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

// Compares local names, so "id" finds r:id too, and case matters. Qt holds attributes for the
// current start element, so read them before the next call of next(). A missing attribute gives an
// empty string.
QString SafeXml::attribute(QStringView name) const
{
    for (const QXmlStreamAttribute &a : m_xml.attributes()) {
        if (a.name() == name) {
            return a.value().toString();
        }
    }
    return QString();
}

// Call it on a start element. In <t>a<b>c</b>d</t> the end of b brings the depth back to level,
// not below it, so the loop runs on to </t> and returns "acd". If the reading fails midway, the
// text so far comes back and failed() tells the difference.
QString SafeXml::elementText()
{
    QString text;
    const int level = m_depth;
    while (next()) {
        if (token() == QXmlStreamReader::Characters) {
            text += m_xml.text();
        } else if (token() == QXmlStreamReader::EndElement && m_depth < level) {
            break;
        }
    }
    return text;
}

void SafeXml::skip()
{
    // As in elementText(), the current token must be the start element, or level would belong to
    // its parent.
    const int level = m_depth;
    while (next()) {
        if (token() == QXmlStreamReader::EndElement && m_depth < level) {
            break;
        }
    }
}

QString SafeXml::error() const
{
    // Own refusals come first: after a DOCTYPE or too deep nesting the Qt reader itself has no
    // error to report.
    if (!m_error.isEmpty()) {
        return m_error;
    }
    if (m_xml.hasError()) {
        const QString what = m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                 ? QStringLiteral("файл обрывается раньше конца документа")
                                 : QStringLiteral("ошибка XML: %1").arg(m_xml.errorString());
        return AtLine(m_xml.lineNumber(), m_xml.columnNumber() + 1, what);
    }
    return QString();
}

namespace {

// Takes the name without "&" and ";". An empty result means "not an entity", and the caller then
// keeps the characters as they stand. Names are case-sensitive.
QString decodeEntity(QStringView name)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("deg"), QStringLiteral("°")},
        {QStringLiteral("times"), QStringLiteral("×")},
        {QStringLiteral("minus"), QStringLiteral("−")},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        // "#x41" drops two characters and reads 41 as hexadecimal, "#65" drops one and reads
        // decimal; both give "A".
        const uint code = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X')
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and values above U+10FFFF are no characters, so they are refused before
        // the conversion.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return QString();
        }
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name.toString());
}

bool isPictureTag(QStringView tag)
{
    for (const char *t : {"img", "object", "embed", "svg", "video", "audio", "iframe", "math"}) {
        if (tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// One pass from left to right: a tag leaves a blank or nothing, an entity its character, the rest
// is copied. "a<br>b" becomes "a b", but "H<sub>2</sub>O" becomes "H2O", since inline formatting
// must not split a word.
QString HtmlToText(const QString &html, bool *picture)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html.at(i);
        const QChar after = i + 1 < n ? html.at(i + 1) : QChar();
        // A letter, "/" or "!" has to follow at once, so that "a < b" and "x<3" stay text.
        if (c == u'<' && (after.isLetter() || after == u'/' || after == u'!')) {
            const qsizetype end = html.indexOf(u'>', i);
            if (end < 0) {
                out += html.mid(i); // a lone "<" is text
                break;
            }
            QStringView tag = QStringView(html).mid(i + 1, end - i - 1);
            if (tag.startsWith(u'/')) {
                tag = tag.mid(1);
            }
            // The name ends at the first character that is no letter or digit, which cuts off
            // attributes and the slash of "br/".
            qsizetype len = 0;
            while (len < tag.size() && (tag.at(len).isLetterOrNumber())) {
                ++len;
            }
            const QStringView tagName = tag.left(len);
            if (picture && isPictureTag(tagName)) {
                *picture = true;
            }
            // a tag between words separates them as a blank would
            if (tagName.compare(u"b", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"i", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"u", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"sub", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"sup", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"span", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"strong", Qt::CaseInsensitive) != 0 &&
                tagName.compare(u"em", Qt::CaseInsensitive) != 0) {
                out += u' ';
            }
            i = end + 1;
            continue;
        }
        if (c == u'&') {
            // an entity is short: look no further, so that "&&&…" stays linear
            const qsizetype found = QStringView(html).mid(i, 12).indexOf(u';');
            const qsizetype end = found < 0 ? -1 : i + found;
            if (end > i) {
                const QString decoded = decodeEntity(QStringView(html).mid(i + 1, end - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    // Goes on after the entity, so its result is not decoded again: "&amp;lt;"
                    // yields the text "&lt;".
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return Simplified(out);
}

} // namespace exchange
