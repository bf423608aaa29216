/*
 * Finds out which format a question file is in and hands its bytes to the matching reader.
 * ReadFile limits the size, takes a format from the file name if none was chosen, and calls
 * ReadData, which judges by content first and by the format second. So a zip archive is opened
 * whatever format was asked for, while plain text is left to the format or a simple test. The
 * whole chain reports by string: empty means success, anything else is the reason, which ReadFile
 * wraps into one sentence with the path. The filter functions share one table, so an entry shown
 * in the dialog can be mapped back to its format.
 */
#include "questionimport.h"

#include "gift.h"
#include "moodlexml.h"
#include "qti.h"
#include "safexml.h"
#include "spreadsheet.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace questionimport {

namespace {

struct Named
{
    Format format;
    const char16_t *filter;
};
// The order here is the order in the dialog. FormatOfFilter compares the whole text, so two
// entries must not have the same wording.
constexpr Named kFilters[] = {
    {Format::Any, u"Все файлы вопросов (*.csv *.txt *.xlsx *.gift *.xml *.zip)"},
    {Format::Csv, u"Таблица CSV (*.csv *.txt)"},
    {Format::Xlsx, u"Книга Excel (*.xlsx)"},
    {Format::Gift, u"GIFT (*.gift *.txt)"},
    {Format::MoodleXml, u"Moodle XML (*.xml)"},
    {Format::Qti, u"QTI: задание или пакет (*.xml *.zip)"},
};

// The root element's name of XML bytes, without prefix; "" when none is read.
QString rootName(QByteArrayView bytes)
{
    // An XML error or a DOCTYPE before the first element also gives "" here; the reason is lost
    // with this reader, and ReadData parses again to get it.
    exchange::SafeXml xml(bytes);
    while (xml.next()) {
        if (xml.token() == QXmlStreamReader::StartElement) {
            return xml.name().toString();
        }
    }
    return QString();
}

bool looksLikeXml(QByteArrayView bytes)
{
    // Skips a UTF-8 byte order mark and blanks: for "\n <quiz>" i stops at 2, on "<". Empty or
    // all-blank input ends with i at the size and gives false.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    return i < bytes.size() && bytes[i] == '<';
}

} // namespace

QString Filter()
{
    QStringList list;
    for (const Named &n : kFilters) {
        list.append(QString::fromUtf16(n.filter));
    }
    return list.join(QStringLiteral(";;"));
}

Format FormatOfFilter(const QString &filter)
{
    for (const Named &n : kFilters) {
        if (filter == QString::fromUtf16(n.filter)) {
            return n.format;
        }
    }
    return Format::Any;
}

Format FormatOfName(const QString &path)
{
    // suffix() is what follows the last dot, so "test.v2.CSV" gives "csv".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv") {
        return Format::Csv;
    }
    if (suffix == u"xlsx") {
        return Format::Xlsx;
    }
    if (suffix == u"gift") {
        return Format::Gift;
    }
    // This is no promise of QTI: ReadData looks into the archive, and a book named .zip is still
    // read as a book.
    if (suffix == u"zip") {
        return Format::Qti;
    }
    return Format::Any; // .xml and .txt are told by their content
}

QString ReadData(QByteArrayView bytes, Format format, exchange::Imported *out)
{
    // The second signature is that of an archive without members, which starts with its end
    // record.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) {
        exchange::ZipReader zip;
        if (QString problem = zip.open(bytes); !problem.isEmpty()) {
            return problem;
        }
        if (zip.contains(QStringLiteral("xl/workbook.xml"))) {
            return spreadsheet::ReadXlsx(bytes, out);
        }
        if (zip.contains(QStringLiteral("imsmanifest.xml"))) {
            return qti::ReadPackage(bytes, out);
        }
        return QStringLiteral("в архиве нет ни книги Excel, ни пакета QTI (imsmanifest.xml)");
    }
    if (format == Format::Xlsx) {
        return QStringLiteral("это не книга Excel (.xlsx): файл не является архивом zip");
    }
    // With CSV or GIFT chosen a leading "<" is ordinary text, as in the row "<b>2+2</b>;3;4;2", so
    // it must not lead to the XML readers.
    if (format != Format::Csv && format != Format::Gift && looksLikeXml(bytes)) {
        const QString root = rootName(bytes);
        if (root == u"quiz") {
            return moodlexml::Read(bytes, out);
        }
        if (root == u"assessmentItem" || root == u"qti-assessment-item") {
            return qti::ReadItem(bytes, QStringLiteral("задание"), out);
        }
        if (format == Format::MoodleXml) {
            return moodlexml::Read(bytes, out); // says what is wrong with it
        }
        if (format == Format::Qti) {
            return qti::ReadItem(bytes, QStringLiteral("задание"), out);
        }
        if (root.isEmpty()) {
            // Reads through to the end just to learn the error that rootName dropped.
            exchange::SafeXml xml(bytes);
            while (xml.next()) {
            }
            return xml.error().isEmpty() ? QStringLiteral("в файле XML нет ни одного элемента")
                                         : xml.error();
        }
        return QStringLiteral("в файле XML вместо вопросов элемент <%1>: ждали <quiz> (Moodle XML) "
                              "или <assessmentItem> (QTI)")
            .arg(root);
    }
    if (format == Format::MoodleXml || format == Format::Qti) {
        return QStringLiteral("это не файл XML");
    }
    if (format == Format::Gift) {
        return gift::Read(bytes, out);
    }
    if (format == Format::Csv) {
        return spreadsheet::ReadCsv(bytes, out);
    }
    return bytes.contains('{') ? gift::Read(bytes, out) : spreadsheet::ReadCsv(bytes, out);
}

QString ReadFile(const QString &path, Format format, exchange::Imported *out)
{
    *out = exchange::Imported();
    const QString shown = QDir::toNativeSeparators(path);
    const auto failed = [&](const QString &why) {
        return QStringLiteral("Не удалось прочитать вопросы из файла «%1»: %2.").arg(shown, why);
    };
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        return failed(QStringLiteral("файл не найден"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(file.errorString());
    }
    if (file.size() > exchange::kMaxFileBytes) {
        return failed(QStringLiteral("файл больше %1 МБ").arg(exchange::kMaxFileBytes >> 20));
    }
    // Asks for one byte above the limit: if the file grew after the size check, the extra byte
    // shows it, and memory use stays bounded.
    const QByteArray bytes = file.read(exchange::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return failed(file.errorString());
    }
    if (bytes.size() > exchange::kMaxFileBytes) {
        return failed(QStringLiteral("файл больше %1 МБ").arg(exchange::kMaxFileBytes >> 20));
    }
    // A format chosen by the caller wins; the name is asked only for Any, and may answer Any
    // again.
    if (format == Format::Any) {
        format = FormatOfName(path);
    }
    if (QString problem = ReadData(bytes, format, out); !problem.isEmpty()) {
        *out = exchange::Imported(); // nothing of a broken file goes on
        return failed(problem);
    }
    if (out->title.isEmpty()) {
        // Drops just the last ending: "algebra.part1.csv" suggests "algebra.part1".
        out->title = QFileInfo(path).completeBaseName();
    }
    return QString();
}

} // namespace questionimport
