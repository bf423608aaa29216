/*
 * Turns CSV text or one sheet of an .xlsx book into questions, a row for each: the question, its
 * variants and, in the last filled cell, the number of the right one. ReadCsv decodes the bytes,
 * guesses the separator and splits cells in one pass. ReadXlsx finds the sheet through the
 * workbook and must load the shared strings before the rows, as cells refer to them by index. Both
 * feed a Rows object in row order, because its take() treats the first filled row specially. A
 * non-empty string from take() stops either reader and becomes its result.
 */
#include "spreadsheet.h"

#include "documents/cp1251.h"
#include "safexml.h"
#include "ziparchive.h"

#include <QHash>
#include <QStringDecoder>

#include <cmath>

using exchange::Imported;
using exchange::Source;

namespace spreadsheet {

namespace {

// Cells past this column make the row unreadable: a book row of the
// question, four variants and the number never reaches it.
constexpr int kMaxColumns = 32;

// Fits the rows to questions one by one, the first one maybe a header.
class Rows
{
public:
    // Keeps the pointer without owning it, so *out must outlive this object.
    explicit Rows(Imported *out) : m_out(out) {}

    // cells of one row that starts at the given line; "" or the message that ends the reading
    [[nodiscard]] QString take(QStringList cells, qint64 line, bool tooWide = false)
    {
        for (QString &cell : cells) {
            cell = cell.trimmed();
        }
        // Trailing empty cells go first, so that the last cell left is the one with the number
        // even if the sheet or the separators reach further.
        while (!cells.isEmpty() && cells.last().isEmpty()) {
            cells.removeLast();
        }
        if (cells.isEmpty() && !tooWide) {
            return QString();
        }
        // Blank rows have returned above and do not count, so a header may follow empty lines.
        const bool first = !m_seenRow;
        m_seenRow = true;
        Source source;
        source.where = QStringLiteral("строка %1").arg(line);
        source.text = cells.value(0);
        // A row with a problem is still passed to exchange::Add, and reading goes on unless Add
        // returns a message.
        if (tooWide) {
            source.problem = QStringLiteral("заполнены ячейки дальше столбца %1").arg(kMaxColumns);
            return exchange::Add(m_out, source);
        }
        const QString number = cells.size() >= 2 ? cells.last() : QString();
        bool isNumber = !number.isEmpty();
        // Plain ASCII digits are required, since toInt() alone would also take "+2" or "-1".
        for (const QChar c : number) {
            isNumber = isNumber && c >= u'0' && c <= u'9';
        }
        // A first row ending in "Ответ" is a header; one ending in "2" is already a question. A
        // first row with a single cell has no number and is skipped as a header too.
        if (first && !isNumber) {
            m_out->notes.append(
                QStringLiteral("Строка %1 принята за заголовок таблицы и пропущена.").arg(line));
            return QString();
        }
        // Everything between the question and the number: "Q;A;B;C;D;2" has 6 cells, so 4 are
        // taken from index 1.
        source.variants = cells.mid(1, cells.size() - 2);
        // empty cells past the fourth variant are no variants
        while (source.variants.size() > 4 && source.variants.last().isEmpty()) {
            source.variants.removeLast();
        }
        if (cells.size() < 2) {
            // The range depends on the row: "Q;A;B;3" has two variants, so 3 is refused and the
            // message names 1 to 2. The lower bound of 1 in max and clamp keeps the message from
            // saying "1 to 0" when there are no variants.
            source.problem = QStringLiteral("нет вариантов ответа и номера правильного");
        } else if (!isNumber || number.size() > 2 || number.toInt() < 1 ||
                   number.toInt() > std::max<qsizetype>(source.variants.size(), 1)) {
            source.problem =
                QStringLiteral("в последней ячейке «%1» должен стоять номер правильного "
                               "варианта, от 1 до %2")
                    .arg(number)
                    .arg(std::clamp<qsizetype>(source.variants.size(), 1, 4));
        } else {
            // The table counts variants from 1, source.right from 0: "2" is stored as 1.
            source.right = {number.toInt() - 1};
        }
        return exchange::Add(m_out, source);
    }

private:
    Imported *m_out;
    bool m_seenRow = false;
};

} // namespace

// A byte order mark decides if there is one. Otherwise the bytes must be valid UTF-8 as a whole,
// and a single error sends all of them to cp1251. Russian cp1251 text rarely passes: "Пр" is CF
// F0, and F0 cannot continue the sequence CF begins.
QString DecodeText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(bytes.sliced(2));
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input. The result is stored in a QString before hasError() is asked, because the decoding
    // happens in that conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return cp1251::decode(bytes);
}

// Counts candidates on the first line, outside quotes. A doubled quote flips the flag twice and so
// changes nothing, and a line break inside quotes does not end the line.
QChar DetectSeparator(QStringView text)
{
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            break;
        } else if (!quoted && c == u';') {
            ++semicolons;
        } else if (!quoted && c == u'\t') {
            ++tabs;
        } else if (!quoted && c == u',') {
            ++commas;
        }
    }
    // Ties are settled by order: a semicolon wins any tie it shares for the lead, a tab wins
    // against as many commas. "Q;1,5;2,5;1" has 3 semicolons and 2 commas, so decimal commas do no
    // harm; text with none of the three gives ";".
    if (tabs > semicolons && tabs >= commas) {
        return u'\t';
    }
    if (commas > semicolons && commas > tabs) {
        return u',';
    }
    return u';';
}

namespace {
// Whether a cell read so far is only blanks; it is looked at when a quote
// comes, so a cell of many quotes must not be scanned over and over.
bool isBlank(const QString &cell)
{
    // From 64 characters on a cell counts as filled without a look, which bounds the cost of each
    // call.
    return cell.isEmpty() || (cell.size() < 64 && cell.trimmed().isEmpty());
}
} // namespace

// Splits by hand, character by character, with two flags: quoted while inside quotes, wasQuoted
// once the current cell has had its quoted part. line follows the text, while rowLine stays at the
// row's first line for messages, since a quoted cell may span several.
QString ReadCsv(QByteArrayView bytes, Imported *out)
{
    const QString text = DecodeText(bytes);
    const QChar separator = DetectSeparator(text);
    Rows rows(out);
    QStringList cells;
    QString cell;
    qint64 line = 1, rowLine = 1, quoteLine = 0;
    bool quoted = false, wasQuoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // One step past the end acts as a line break and so closes a last row that has none; after
        // a final line break it yields an empty row, which take() ignores.
        const QChar c = i < n ? text.at(i) : QChar(u'\n');
        if (quoted) {
            if (i == n) {
                return exchange::AtLine(quoteLine, 1,
                                        QStringLiteral("кавычка не закрыта до конца файла"));
            }
            if (c == u'"') {
                // Two quotes inside a quoted cell stand for one: "a ""b""" in quotes gives a "b".
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n') {
                    ++line;
                }
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted part just at the start of a cell, after blanks at most, and once
        // per cell. Elsewhere it is an ordinary character, so 5" pipe keeps its quote.
        if (c == u'"' && !wasQuoted && isBlank(cell)) {
            quoted = wasQuoted = true;
            quoteLine = line;
            cell.clear();
        } else if (c == separator) {
            cells.append(cell);
            cell.clear();
            wasQuoted = false;
        } else if (c == u'\n' || c == u'\r') {
            // Takes CR LF as one line break, or each row would be followed by an empty one and the
            // line numbers would double.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
                ++i;
            }
            cells.append(cell);
            cell.clear();
            wasQuoted = false;
            if (const QString stop = rows.take(cells, rowLine); !stop.isEmpty()) {
                return stop;
            }
            cells.clear();
            rowLine = ++line;
        } else {
            cell += c;
        }
    }
    return QString();
}

namespace {

// "BC12" -> column 54 (0-based 54 is "BC"), -1 when r holds no letters
int columnOf(QStringView ref)
{
    // Letters are digits from 1 to 26: "A1" gives 1 - 1 = 0, "AA1" gives 1 * 26 + 1 - 1 = 26.
    // Stopping after four letters keeps the int from overflowing on a long reference.
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter() && i < 4; ++i) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

// Writes a stored number as short as a person would: "2.0" becomes "2", which take() accepts as an
// answer number, and "0.30000000000000004" becomes "0.3". Text that is no finite number, the empty
// one included, comes back unchanged.
QString numberText(const QString &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        return value;
    }
    return QString::number(d, 'g', 15);
}

QString readSharedStrings(const QByteArray &data, QStringList *strings)
{
    exchange::SafeXml xml(data);
    while (xml.next()) {
        if (xml.token() != QXmlStreamReader::StartElement || xml.name() != u"si") {
            continue;
        }
        QString text;
        const int level = xml.depth();
        while (xml.next()) {
            if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < level) {
                break;
            }
            if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"rPh") {
                xml.skip(); // phonetic hints are no part of the text
            } else if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"t") {
                // Text with mixed formatting is split over several <t> elements, which are joined
                // here.
                text += xml.elementText();
            }
        }
        // Appended even when empty: cells name strings by position, and one left out would shift
        // all that follow.
        strings->append(text);
    }
    return xml.error();
}

// The member of the first sheet: workbook's first <sheet>, through its relations.
QString firstSheet(exchange::ZipReader &zip, QString *member)
{
    *member = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray workbook, rels;
    // An unreadable workbook is no error at this point: the usual name set above stays, and
    // reading that member will show whether it exists.
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook).isEmpty()) {
        return QString();
    }
    QString id;
    {
        exchange::SafeXml xml(workbook);
        while (xml.next() && id.isEmpty()) {
            if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                // In the file this is r:id, the key into the relations; attribute() ignores the
                // prefix, and sheetId does not match.
                id = xml.attribute(u"id");
            }
        }
        if (xml.failed()) {
            return QStringLiteral("xl/workbook.xml: ") + xml.error();
        }
    }
    if (id.isEmpty() || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels).isEmpty()) {
        return QString();
    }
    exchange::SafeXml xml(rels);
    while (xml.next()) {
        if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
            xml.attribute(u"Id") == id) {
            QString target = xml.attribute(u"Target");
            // A leading "/" means a path from the archive's root, otherwise it is relative to xl/:
            // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
            if (target.startsWith(u'/')) {
                target = target.mid(1);
            } else {
                target = QStringLiteral("xl/") + target;
            }
            *member = target;
            break;
        }
    }
    return xml.failed() ? QStringLiteral("xl/_rels/workbook.xml.rels: ") + xml.error() : QString();
}

} // namespace

QString ReadXlsx(QByteArrayView bytes, Imported *out)
{
    exchange::ZipReader zip;
    if (QString problem = zip.open(bytes); !problem.isEmpty()) {
        return problem;
    }
    QString sheetName;
    if (QString problem = firstSheet(zip, &sheetName); !problem.isEmpty()) {
        return problem;
    }
    QStringList strings;
    // A book without shared strings is fine; its cells may hold numbers or inline text.
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        QByteArray data;
        if (QString problem = zip.read(QStringLiteral("xl/sharedStrings.xml"), &data);
            !problem.isEmpty()) {
            return problem;
        }
        if (QString problem = readSharedStrings(data, &strings); !problem.isEmpty()) {
            return QStringLiteral("xl/sharedStrings.xml: ") + problem;
        }
    }
    QByteArray sheet;
    if (QString problem = zip.read(sheetName, &sheet); !problem.isEmpty()) {
        return QStringLiteral("в книге нет листа: ") + problem;
    }

    Rows rows(out);
    exchange::SafeXml xml(sheet);
    qint64 rowNumber = 0;
    while (xml.next()) {
        if (xml.token() != QXmlStreamReader::StartElement || xml.name() != u"row") {
            continue;
        }
        // The row number is optional in the file. After rows stated as 1 and 5, one without a
        // number counts as 6, so messages name the row that Excel shows.
        const qint64 stated = xml.attribute(u"r").toLongLong();
        rowNumber = stated > 0 ? stated : rowNumber + 1;
        QStringList cells;
        bool tooWide = false;
        const int rowLevel = xml.depth();
        while (xml.next()) {
            if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < rowLevel) {
                break;
            }
            if (xml.token() != QXmlStreamReader::StartElement || xml.name() != u"c") {
                continue;
            }
            // Empty cells may be absent from the file, so the position comes from the reference; a
            // cell without one follows the last cell stored.
            int column = columnOf(xml.attribute(u"r"));
            if (column < 0) {
                column = int(cells.size());
            }
            const QString type = xml.attribute(u"t");
            QString value, inlineText;
            const int cellLevel = xml.depth();
            while (xml.next()) {
                if (xml.token() == QXmlStreamReader::EndElement && xml.depth() < cellLevel) {
                    break;
                }
                if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"v") {
                    value = xml.elementText();
                } else if (xml.token() == QXmlStreamReader::StartElement && xml.name() == u"t") {
                    inlineText += xml.elementText();
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // An index that is no number or out of range gives an empty cell instead of an
                // access past the list.
                text = ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else if (type == u"b") {
                text = value == u"1" ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
            } else {
                text = numberText(value);
            }
            // Such a cell is never stored, so a far reference cannot make the list grow; it spoils
            // the row only if it holds more than blanks.
            if (column >= kMaxColumns) {
                tooWide = tooWide || !text.trimmed().isEmpty();
                continue;
            }
            // Fills the gap before this cell: with A and D present, B and C become empty strings
            // and the variants keep their places.
            while (cells.size() <= column) {
                cells.append(QString());
            }
            cells[column] = text;
        }
        // Checked before take(), so that a row cut off by an XML error does not become a question.
        if (xml.failed()) {
            break;
        }
        if (QString stop = rows.take(cells, rowNumber, tooWide); !stop.isEmpty()) {
            return stop;
        }
    }
    if (xml.failed()) {
        return sheetName + QStringLiteral(": ") + xml.error();
    }
    return QString();
}

} // namespace spreadsheet
