// The .xlsx export: every cell read back as written; a stop or failure leaves
// no file.
#include "fulldisk.h"
#include "summary/csvexport.h"
#include "summary/resultsummary.h"
#include "summary/xlsxexport.h"
#include "testhelpers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

namespace {

// One member of a zip file, as the unzip tool gives it.
QByteArray member(const QString &zip, const QString &name)
{
    // With -p the tool writes the member's bare bytes to its standard output, so nothing is
    // unpacked to disk.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    // A tool that does not start, takes over 30 seconds or finds no such member gives an empty
    // array, which callers take as "not there".
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

// A text as a spreadsheet reads it: _xHHHH_ stands for that character.
QString unescaped(const QString &text)
{
    // Matches never overlap, which is what lets an escaped underscore work: in "_x005F_x000D_" the
    // first seven characters become "_", and the rest, "x000D_", has lost its leading underscore
    // and stays as it is.
    static const QRegularExpression code(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        at = m.capturedEnd();
    }
    // The tail after the last code, or the whole text when it holds none.
    return out + text.mid(at);
}

// The text of the element the reader stands on, all its <t> parts joined, as
// a spreadsheet reads it.
QString textsWithin(QXmlStreamReader &xml)
{
    QString text;
    // Copied, because the reader's name is only a view that does not outlive the next read. The
    // loop ends at the closing tag of this name, so the same function serves <si> in the shared
    // texts and <is> in a cell.
    const QString end = xml.name().toString();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == end)
            break;
        if (xml.isStartElement() && xml.name() == u"t") {
            // without xml:space="preserve" a spreadsheet drops the outer spaces
            const bool keep = xml.attributes().value(QLatin1String("xml:space")) == u"preserve";
            // This leaves the reader on </t>, so the loop goes on to the next part of the same
            // text.
            const QString part = xml.readElementText();
            text += keep ? part : part.trimmed();
        }
    }
    return unescaped(text);
}

// A cell after its indirections are resolved: a shared text is already looked up, while style is
// still an index into the book's boldStyles and numberFormats.
struct Cell
{
    QString kind;  // "text", "number"
    QString value; // the text, or the number as written
    int style = 0;
};

// What readBook gathers from the parts of one file. A cell that the sheet does not mention has no
// entry in rows, which is how an empty cell differs from one holding an empty text.
struct Book
{
    QString sheetName;
    std::map<int, std::map<int, Cell>> rows; // 1-based row, 0-based column
    // By 0-based column; a column skipped by the sheet's width ranges keeps 0.
    QList<double> widths;
    bool frozenHeader = false;
    QList<bool> boldStyles;    // by style index
    QStringList numberFormats; // by style index: its format code, or ""
    bool formulas = false;     // any <f> in the sheet
};

// Letters are digits in base 26 with A as 1, so "AB12" gives 1, then 1 * 26 + 2 = 28, and 27 once
// made 0-based. The row digits end the loop. Capital letters are expected.
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

// Reading a book back needs the unzip tool (Windows has none).
bool canReadBooks()
{
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

// Fills book, which should come in freshly made, since styles are appended to it. The shared texts
// are read before the sheet because its cells refer to them by index; one reader goes through all
// the parts in turn.
bool readBook(const QString &path, Book *book)
{
    const QByteArray workbook = member(path, QStringLiteral("xl/workbook.xml"));
    const QByteArray sheet = member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray styles = member(path, QStringLiteral("xl/styles.xml"));
    if (workbook.isEmpty() || sheet.isEmpty() || styles.isEmpty())
        return false;
    // May be empty, unlike the three parts above: a book with its texts written inside the cells
    // needs no shared ones.
    const QByteArray sharedBytes = member(path, QStringLiteral("xl/sharedStrings.xml"));

    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            book->sheetName = xml.attributes().value(QLatin1String("name")).toString();
    }

    QStringList shared;
    // Clearing also drops the error state, without which the reader would refuse the next part.
    // Empty shared texts end the loop below with such an error, and the next clear removes it.
    xml.clear();
    xml.addData(sharedBytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            shared << textsWithin(xml);
    }

    // styles: fonts (bold or not), number formats, then each cell style's pair
    xml.clear();
    xml.addData(styles);
    QList<bool> boldFonts;
    QHash<int, QString> formats;
    // The last of the three lists entered. <xf> stands in both cellStyleXfs and cellXfs, but a
    // cell's style number counts only the latter; taking both would shift every index.
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs")
            section = name.toString();
        else if (name == u"numFmt")
            formats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                xml.attributes().value(QLatin1String("formatCode")).toString();
        else if (name == u"font" && section == u"fonts")
            boldFonts << false;
        else if (name == u"b" && section == u"fonts")
            boldFonts.last() = true;
        else if (name == u"xf" && section == u"cellXfs") {
            // fontId is a position in the list of fonts; one out of range counts as not bold.
            book->boldStyles << boldFonts.value(
                xml.attributes().value(QLatin1String("fontId")).toInt());
            // Only formats spelled out in the file have a code here, so a built-in number gives
            // "".
            book->numberFormats << formats.value(
                xml.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }

    xml.clear();
    xml.addData(sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"col") {
            const int min = xml.attributes().value(QLatin1String("min")).toInt();
            const int max = xml.attributes().value(QLatin1String("max")).toInt();
            // One <col> covers a 1-based range with both ends included: min 3 and max 5 set
            // widths[2] to widths[4].
            for (int c = min; c <= max; ++c) {
                // Grows the list just enough for this column and never shortens it, so ranges may
                // come in any order.
                book->widths.resize(std::max(qsizetype(c), book->widths.size()));
                book->widths[c - 1] = xml.attributes().value(QLatin1String("width")).toDouble();
            }
        } else if (name == u"pane") {
            // Frozen below exactly one row, the header; a pane split elsewhere does not count.
            book->frozenHeader = xml.attributes().value(QLatin1String("state")) == u"frozen" &&
                                 xml.attributes().value(QLatin1String("ySplit")) == u"1";
        } else if (name == u"f") {
            book->formulas = true;
        } else if (name == u"c") {
            const QString reference = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            Cell cell;
            cell.style = xml.attributes().value(QLatin1String("s")).toInt();
            QString value;
            // Reads up to </c>, so the outer loop never sees what is inside a cell. That is why a
            // formula has to be looked for here as well.
            while (xml.readNext() != QXmlStreamReader::Invalid) {
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"is")
                    value = textsWithin(xml);
                else if (xml.isStartElement() && xml.name() == u"f")
                    book->formulas = true;
            }
            // For a shared text the value read is an index: "7" means the eighth entry of shared.
            // Texts kept in the cell are taken directly. Any other type, a missing one included,
            // counts as a number, kept as written so that the tests can compare its digits.
            if (type == u"s") {
                cell.kind = QStringLiteral("text");
                cell.value = shared.value(value.toInt());
            } else if (type == u"inlineStr" || type == u"str") {
                cell.kind = QStringLiteral("text");
                cell.value = value;
            } else {
                cell.kind = QStringLiteral("number");
                cell.value = value;
            }
            // The row is what follows the letters: in "AB12" the first digit is at 2, which leaves
            // "12".
            const int row = QStringView(reference)
                                .mid(reference.indexOf(QRegularExpression(QStringLiteral("[0-9]"))))
                                .toInt();
            book->rows[row][columnOf(reference)] = cell;
        }
    }
    return !xml.hasError();
}

// A row of the book as "text:…" / "number:…" per column; "" for an empty cell.
QStringList rowOf(const Book &book, int row)
{
    // One place more than the model has columns, as the export adds a last column of its own. A
    // cell holding an empty text shows as "text:", so it cannot pass for a missing one.
    QStringList out(SummaryTableModel::ColumnCount + 1);
    const auto it = book.rows.find(row);
    if (it == book.rows.end())
        return out;
    for (const auto &[column, cell] : it->second) {
        if (column < out.size())
            out[column] = cell.kind + u':' + cell.value;
    }
    return out;
}

// The files this process holds open, where the system tells (-1 elsewhere).
qsizetype openFiles()
{
    // Where the folder does not exist, both counts of a before-and-after comparison are -1 and the
    // comparison simply holds.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    return descriptors.exists()
               ? qsizetype(descriptors.entryList(QDir::Files | QDir::System).size())
               : -1;
}

// The system's temporary folder pointed at folder while the object lives.
class TempFolderAt
{
public:
    // The old value is saved in the initialisers, before the body overwrites it. Whether it was
    // set is kept apart, because qgetenv gives an empty array both for an unset variable and for
    // an empty one.
    explicit TempFolderAt(const QString &folder)
        : m_before(qgetenv(kName)), m_wasSet(qEnvironmentVariableIsSet(kName))
    {
        qputenv(kName, QDir::toNativeSeparators(folder).toLocal8Bit());
    }
    // An unset variable is removed again, not left behind empty, so later tests find the
    // environment as it was.
    ~TempFolderAt()
    {
        if (m_wasSet)
            qputenv(kName, m_before);
        else
            qunsetenv(kName);
    }

private:
#ifdef Q_OS_WIN
    static constexpr const char *kName = "TMP";
#else
    static constexpr const char *kName = "TMPDIR";
#endif
    QByteArray m_before;
    bool m_wasSet;
};
} // namespace

// Each test saves a SummaryTableModel through xlsxexport::Save, whose returned text is empty
// unless there is a problem to show. The first reads the cells back through readBook and rowOf;
// the others look at what is left on disk when the export is stopped, fails or runs out of space.
class tst_xlsxexport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCellReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Cyrillic") << "Иванов Пётр Ёжиков";
        QTest::newRow("quotes") << "Олег \"Лис\" Сидоров";
        QTest::newRow("separator") << "Петрова; Аня";
        // An XML parser turns a bare CR LF into LF, so the CR comes back only if the export wrote
        // it escaped.
        QTest::newRow("line breaks") << "Петрова\r\nАня\nМария";
        QTest::newRow("markup") << "<b>Аня</b> & Co";
        // Lost by textsWithin unless the export marks the text with xml:space="preserve".
        QTest::newRow("spaces kept") << "  Аня  ";
        QTest::newRow("formula stays text") << "=HYPERLINK(\"x\")";
        QTest::newRow("leading minus") << "-Вася Пупкин";
        // Must come back as "text:12", while the question count in the same row is "number:12".
        QTest::newRow("looks like a number") << "12";
        QTest::newRow("all of them") << "=\";\"\r\n<;>";
    }

    // Each awkward name in a book beside an ordinary record; every cell of
    // both rows read back from the file's own XML.
    void everyCellReadsBack()
    {
        QFETCH(QString, name);
        // The counterpart with nothing to convert: no stored time, a question count in words, "?"
        // as the time used and a result without a percentage. The texts must stay texts, and the
        // cells derived from them stay empty.
        SummaryRecord timeless = awkwardRecord(QStringLiteral("Второй Ученик"), QTime(9, 30, 15));
        timeless.stored = QDateTime(); // a store that keeps no time
        timeless.fields.questionCount = QStringLiteral("десять");
        timeless.fields.usedTime = QStringLiteral("?");
        timeless.fields.result = QStringLiteral("Оценка исправлена учителем");
        SummaryTableModel model;
        model.setRecords({awkwardRecord(name, QTime(9, 30, 15)), timeless});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Результаты.xlsx"));
        // The list gives model rows in the order to write them. Reversed here, it puts the
        // timeless record in sheet row 2 and the awkward name in row 3, which shows that the list
        // is followed.
        QCOMPARE(xlsxexport::Save(path, model, {1, 0}), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Результаты.xlsx")});
        Book book;
        // Skipped only now, so that saving and the check for stray files still run where there is
        // no unzip.
        if (!canReadBooks())
            QSKIP("no unzip here to read the book back");
        QVERIFY2(readBook(path, &book), "the book is no readable zip of XML (is unzip installed?)");

        QCOMPARE(book.sheetName, xlsxexport::SheetName());
        QVERIFY(!book.formulas);
        // The header and the two records.
        QCOMPARE(int(book.rows.size()), 3);
        QStringList header;
        for (const QString &title : csvexport::Header())
            header << QStringLiteral("text:") + title;
        QCOMPARE(rowOf(book, 1), header);
        for (const auto &[column, cell] : book.rows[1])
            QVERIFY2(book.boldStyles.value(cell.style), qPrintable(cell.value));
        QVERIFY(book.frozenHeader);

        QCOMPARE(rowOf(book, 2), (QStringList{"text:Второй Ученик", "text:Тест \"Дроби\"; часть 1",
                                              "text:(нет)", "number:2", "text:?", "text:десять",
                                              "text:Оценка исправлена учителем", "", "", ""}));
        // 21.12.2026 09:30:15 as a spreadsheet counts days, from 30.12.1899
        const double serial =
            QDate(1899, 12, 30).daysTo(QDate(2026, 12, 21)) + (9 * 3600 + 30 * 60 + 15) / 86400.0;
        // The last number is the time used in whole minutes: 01:05:03 is 60 + 5 = 65, the seconds
        // dropped. "date" only holds the place of the stored time, which is compared by itself.
        QStringList expected{QStringLiteral("text:") + name,
                             "text:Тест \"Дроби\"; часть 1",
                             "text:(нет)",
                             "number:2",
                             "text:01:05:03",
                             "number:12",
                             "text:Работа выполнена на 16%",
                             "number:16",
                             "date",
                             "number:65"};
        QStringList got = rowOf(book, 3);
        // Should the cell be missing, [] makes an empty one, and its kind fails the next check.
        const Cell stored = book.rows[3][SummaryTableModel::Stored];
        QCOMPARE(stored.kind, QStringLiteral("number"));
        // The time part is 34215 / 86400, about 0.396. The tolerance of a millionth of a day is
        // under 0.1 seconds, so rounding in the file passes but a time one second off does not.
        QVERIFY2(qAbs(stored.value.toDouble() - serial) < 1e-6, qPrintable(stored.value));
        QCOMPARE(book.numberFormats.value(stored.style), QStringLiteral("dd.mm.yyyy hh:mm"));
        got[SummaryTableModel::Stored] = QStringLiteral("date");
        QCOMPARE(got, expected);

        // each column as wide as its longest text (a header's longest word,
        // as headers wrap), up to a limit
        QCOMPARE(book.widths.size(), SummaryTableModel::ColumnCount + 1);
        for (int c = 0; c < book.widths.size(); ++c) {
            // The stored time is a number, which the loop below passes over, so its need is given
            // here: "dd.mm.yyyy hh:mm" shows 16 characters.
            qsizetype need = c == SummaryTableModel::Stored ? 16 : 0;
            for (const auto &[row, cells] : book.rows) {
                const auto it = cells.find(c);
                if (it == cells.end() || it->second.kind != u"text")
                    continue;
                // A header counts by its longest word, any other text by its whole length, line
                // breaks included.
                for (const QString &word :
                     row == 1 ? it->second.value.split(u' ') : QStringList{it->second.value})
                    need = std::max(need, word.size());
            }
            // A text of 18 characters needs a width of at least 18, one of 70 only 50; no column
            // may be wider than 51.
            QVERIFY2(book.widths[c] >= std::min<qsizetype>(need, 50) && book.widths[c] <= 51,
                     qPrintable(QStringLiteral("column %1: %2").arg(c).arg(book.widths[c])));
        }
    }

    void stoppedOrFailedLeavesNoHalfFile_data()
    {
        QTest::addColumn<QString>("name");
        // Compared with the count that Save reports. The model has 10000 rows, so the case at
        // 15000 can stop only if progress goes on past the last row while the file is being
        // packed.
        QTest::addColumn<int>("stopAt"); // rows done when progress says stop; -1 never
        QTest::addColumn<bool>("written");
        QTest::newRow("stopped halfway") << "out.xlsx" << 5000 << false;
        QTest::newRow("stopped after the last row") << "out.xlsx" << 10000 << false;
        QTest::newRow("stopped once packed") << "out.xlsx" << 15000 << false;
        QTest::newRow("folder missing") << "missing/out.xlsx" << -1 << false;
        QTest::newRow("written over the earlier file") << "out.xlsx" << -1 << true;
    }

    void stoppedOrFailedLeavesNoHalfFile()
    {
        QFETCH(QString, name);
        QFETCH(int, stopAt);
        QFETCH(bool, written);
        QList<SummaryRecord> many;
        QList<int> rows;
        // Enough rows for progress to be reported several times on the way, so that a stop can
        // fall in the middle.
        for (int i = 0; i < 10000; ++i) {
            many << awkwardRecord(QString::number(i), QTime(9, 30, 15));
            rows << i;
        }
        SummaryTableModel model;
        model.setRecords(many);

        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const bool missingFolder = name.contains(u'/');
        // An earlier file stands at the target, so a stopped export must not only leave no half
        // file but also keep the old one byte for byte.
        if (!missingFolder) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        // the library's scratch file in a folder of the test's own
        QTemporaryDir scratch;
        const qsizetype openBefore = openFiles();
        // The lambda limits the changed temporary folder to the save itself: it is restored before
        // any check, even one that ends the test early.
        const QString problem = [&] {
            const TempFolderAt inScratch(scratch.path());
            return xlsxexport::Save(path, model, rows, [&](qsizetype done, qsizetype) {
                // Returning false asks for the stop, from the first report that reaches stopAt.
                return stopAt < 0 || done < stopAt;
            });
        }();
        // and closed, however the export ended (Windows keeps the folder of an open file)
        QCOMPARE(openFiles(), openBefore);
        QVERIFY(scratch.remove());
        if (missingFolder) {
            QVERIFY2(problem.startsWith(QStringLiteral("Не удалось создать файл")),
                     qPrintable(problem));
        } else {
            // A stop asked for is no problem to report, so it gives the same empty text as
            // success; only the file's bytes tell the two apart.
            QCOMPARE(problem, QString());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (written)
                QVERIFY(bytes.startsWith("PK\x03\x04"));
            else
                QCOMPARE(bytes, QByteArray("earlier export"));
        }
        // no temporary file left beside it
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 missingFolder ? 0 : 1);
    }

    // The cases and the checking come from the shared full-disk helpers; this test adds only the
    // writer, which saves three small records to the path it is given and hands back Save's
    // message.
    void fullDiskLeavesNothingHalfWritten_data() { fullDiskRows(); }
    void fullDiskLeavesNothingHalfWritten()
    {
        checkFullDiskWriter(QStringLiteral("out.xlsx"), [](const QString &path) {
            SummaryTableModel model;
            model.setRecords({awkwardRecord("a"), awkwardRecord("b"), awkwardRecord("c")});
            return xlsxexport::Save(path, model, {0, 1, 2});
        });
    }
};

// Runs without a window system, as nothing here draws. The .moc file has to be included after the
// class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(tst_xlsxexport)
#include "tst_xlsxexport.moc"
