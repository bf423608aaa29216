// XML from outside: no document type (so no entities), bounded depth; HTML to text.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QXmlStreamReader>

namespace exchange {

// QXmlStreamReader over outside bytes that ends the reading at a document
// type declaration (whose entities could pull in files or grow without end)
// and at elements nested deeper than kMaxXmlDepth.
class SafeXml
{
public:
    explicit SafeXml(QByteArrayView data);

    // The next start element, end element or text; false at the end of the
    // document or at an error (then error() says where).
    bool next();
    QXmlStreamReader::TokenType token() const { return m_xml.tokenType(); }
    // Element names without their namespace prefix.
    QStringView name() const { return m_xml.name(); }
    QString attribute(QStringView name) const;
    QStringView text() const { return m_xml.text(); }
    int depth() const { return m_depth; }
    qint64 line() const { return m_xml.lineNumber(); }

    // All text inside the current start element, its descendants' too; ends
    // on its end element.
    QString elementText();
    // Skips the current element whole.
    void skip();

    bool failed() const { return !m_error.isEmpty() || m_xml.hasError(); }
    // "" when the document was read to its end without fault, else where and why.
    QString error() const;

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
    QString m_error;
};

// The text a reader sees of HTML: tags dropped (a line break or paragraph
// becomes a blank), entities decoded, blanks run together. *picture is set
// when the HTML shows a picture or another object.
QString HtmlToText(const QString &html, bool *picture = nullptr);

} // namespace exchange
