/*
 * Reads help contents and index files by scanning for ul, object and param tags with a regular
 * expression instead of building a document tree. parse() keeps a stack of the lists being filled
 * and one pending entry, which param tags fill and the closing object tag stores. attribute() and
 * decodeEntities() supply the values for it.
 */
#include "helpcontents.h"

#include <QRegularExpression>

#include <vector>

namespace helpcontents {

namespace {

QString attribute(const QString &attributes, const QString &name)
{
    static const QRegularExpression pair(
        QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    for (auto it = pair.globalMatch(attributes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            // Groups 2 to 4 are the double-quoted, single-quoted and bare forms, of which one
            // takes part in a match. Testing the start position, not the text, lets value="" count
            // as found and empty.
            for (int group = 2; group <= 4; ++group) {
                if (m.capturedStart(group) >= 0) {
                    return m.captured(group);
                }
            }
        }
    }
    return QString();
}

QString decodeEntities(const QString &text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        bool ok = false;
        // An x before the digits selects base 16, so &#x41; and &#65; both give A. A number that
        // does not parse, or whose character is not printable, is dropped from the text.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        if (ok && QChar::isPrint(char32_t(code))) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand comes last: &amp;lt; must end as the text &lt;, and decoding &amp; earlier
    // would turn it into <.
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

} // namespace

QList<Entry> parse(const QString &html)
{
    static const QRegularExpression tag(
        QStringLiteral(R"re(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)re"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Entry> root;
    // the list being filled at each open <ul>; an entry's own list follows it
    std::vector<QList<Entry> *> levels;
    bool inEntry = false;
    Entry entry;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString attributes = m.captured(3);
        if (name == u"ul") {
            if (closing) {
                if (!levels.empty()) {
                    // A closing tag with no open list is ignored.
                    levels.pop_back();
                }
            } else if (levels.empty()) {
                levels.push_back(&root);
            } else {
                QList<Entry> *current = levels.back();
                // A nested list belongs to the entry just before it: A, then a ul holding B, makes
                // B a child of A. With no entry yet there is no parent, so the inner list fills
                // the same level.
                levels.push_back(current->isEmpty() ? current : &current->last().children);
            }
        } else if (name == u"object") {
            if (!closing) {
                // Objects of other types leave inEntry false, so their params and closing tag are
                // passed over.
                inEntry = attribute(attributes, QStringLiteral("type"))
                              .compare(QStringLiteral("text/sitemap"), Qt::CaseInsensitive) == 0;
                entry = Entry();
            } else if (inEntry) {
                inEntry = false;
                (levels.empty() ? root : *levels.back()).append(entry);
            }
        } else if (inEntry && !closing) {
            const QString param = attribute(attributes, QStringLiteral("name"));
            const QString value = decodeEntities(attribute(attributes, QStringLiteral("value")));
            // The first non-empty Name is kept, while a later Local replaces an earlier one.
            if (param.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0 &&
                entry.name.isEmpty()) {
                entry.name = value;
            } else if (param.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0) {
                entry.local = value;
            }
        }
    }
    return root;
}

} // namespace helpcontents
