// Speed of questions in and out.
//
//   bench_exchange [--runs R]
//
// Imports a 10000-question spreadsheet (CSV in UTF-8 and an .xlsx book with
// shared strings) and a 10000-question GIFT file from memory, as the import
// command reads them after the file is read; then encodes the 90000-question
// test as GIFT, Moodle XML and a QTI 2.1 package, and writes each to disk
// whole. Prints the min, median and max of each step and, for the export,
// the median per 10000 questions.

#include "exchange/gift.h"
#include "exchange/questionimport.h"
#include "exchange/testexport.h"
#include "exchange/ziparchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The content depends on count alone, so each run of the program measures the same input. The
// question and variant numbers in the texts keep them from repeating.
testfile::Content makeTest(int count)
{
    testfile::Content c;
    c.title = QStringLiteral("Большой тест");
    c.topic = QStringLiteral("История");
    c.author = QStringLiteral("Учитель");
    c.countText = QString::number(count);
    c.questions.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        testfile::Question &q = c.questions[size_t(i)];
        q.text = QStringLiteral("В каком году произошло событие номер %1, о котором шла речь на "
                                "уроке истории в четверти?")
                     .arg(i + 1);
        for (int v = 0; v < 4; ++v)
            q.variants[size_t(v)] =
                QStringLiteral("Вариант ответа %1 к вопросу %2").arg(v + 1).arg(i + 1);
        // The answer is 1-based and cycles through the four variants: i = 0 gives 1, i = 3 gives
        // 4, i = 4 gives 1 again.
        q.correct = 1 + i % 4;
    }
    return c;
}

// Fields are joined without quoting, which holds only while no text contains a semicolon, a quote
// or a line break. The question text does contain a comma, so a comma could not be the separator
// here.
QByteArray makeCsv(const testfile::Content &c)
{
    QString text = QStringLiteral("Вопрос;Вариант 1;Вариант 2;Вариант 3;Вариант 4;Ответ\r\n");
    // The five texts go in together in one arg() call, so a percent sign in one of them could not
    // be taken for a later placeholder; the number then fills %6, the only one left.
    for (const testfile::Question &q : c.questions)
        text += QStringLiteral("%1;%2;%3;%4;%5;%6\r\n")
                    .arg(q.text, q.variants[0], q.variants[1], q.variants[2], q.variants[3])
                    .arg(q.correct);
    return text.toUtf8();
}

QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

QByteArray makeXlsx(const testfile::Content &c)
{
    QString strings, rows;
    // Zero-based position of the next shared string. It must grow by one for each <si> added, as a
    // cell refers to its text by this number alone.
    int index = 0;
    // Appends to both strings at once, so they stay in step. Each question takes five entries: A1
    // to E1 point to 0 to 4, and A2 points to 5.
    const auto cell = [&](char column, int row, const QString &text) {
        strings += QStringLiteral("<si><t>") + xmlEscaped(text) + QStringLiteral("</t></si>");
        rows += QStringLiteral("<c r=\"%1%2\" t=\"s\"><v>%3</v></c>")
                    .arg(QChar(column))
                    .arg(row)
                    .arg(index++);
    };
    for (size_t i = 0; i < c.questions.size(); ++i) {
        const testfile::Question &q = c.questions[i];
        // Sheet rows count from 1. Unlike the CSV, the sheet has no heading row, so question 0
        // sits in row 1.
        const int row = int(i) + 1;
        rows += QStringLiteral("<row r=\"%1\">").arg(row);
        cell('A', row, q.text);
        for (int v = 0; v < 4; ++v)
            cell(char('B' + v), row, q.variants[size_t(v)]);
        // Without t="s" the value is the number itself and not an index into the shared strings.
        // This also closes the row opened above.
        rows += QStringLiteral("<c r=\"F%1\"><v>%2</v></c></row>").arg(row).arg(q.correct);
    }
    exchange::ZipWriter zip;
    zip.add(
        QStringLiteral("xl/workbook.xml"),
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The Id must match the r:id of the sheet in the workbook, and the target is relative to the
    // xl folder.
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
            "</Relationships>");
    zip.add(QStringLiteral("xl/sharedStrings.xml"),
            (QStringLiteral("<sst>") + strings + QStringLiteral("</sst>")).toUtf8());
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            (QStringLiteral("<worksheet><sheetData>") + rows +
             QStringLiteral("</sheetData></worksheet>"))
                .toUtf8());
    QByteArray out;
    (void)zip.finish(&out); // in memory: nothing to fail on here
    return out;
}

struct Figures
{
    double min = 0, median = 0, max = 0;
};

// Needs runs of at least 1, since front() and back() of an empty vector are undefined. Whatever
// the step creates and destroys inside itself counts towards its time.
Figures timed(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // For an even number of runs this takes the upper of the two middle values: with 4 runs, index
    // 2, the third smallest.
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// The last column scales the median: 900 ms for 90000 questions prints as 100 ms per 10000.
void print(const char *what, const Figures &f, int questions)
{
    std::printf("%-42s %8.1f %8.1f %8.1f ms   %7.1f ms per 10000\n", what, f.min, f.median, f.max,
                f.median * 10000.0 / questions);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    // Stopping one short of the end guarantees a value after the option, so a trailing --runs is
    // ignored. Text that is not a number becomes 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
    }
    const testfile::Content small = makeTest(10000);
    const testfile::Content big = makeTest(90000);
    const QByteArray csv = makeCsv(small);
    const QByteArray xlsx = makeXlsx(small);
    const QByteArray giftText = gift::Write(small);
    std::printf("min, median, max of %d runs\n", runs);
    const auto importing = [&](const char *what, const QByteArray &bytes,
                               questionimport::Format format) {
        print(what,
              timed(runs,
                    [&] {
                        // Made anew in every run, so no run adds to the questions of the one
                        // before.
                        exchange::Imported imported;
                        const QString problem = questionimport::ReadData(bytes, format, &imported);
                        // A wrong result is reported, but the timing goes on and the exit code
                        // stays 0.
                        if (!problem.isEmpty() || imported.questions.size() != 10000)
                            std::printf("import failed: %s (%zu of %zu taken)\n",
                                        qPrintable(problem), imported.questions.size(),
                                        imported.entries.size());
                    }),
              10000);
    };
    importing("import CSV, 10000 questions", csv, questionimport::Format::Csv);
    importing("import .xlsx, 10000 questions", xlsx, questionimport::Format::Xlsx);
    importing("import GIFT, 10000 questions", giftText, questionimport::Format::Gift);

    QTemporaryDir dir;
    for (const auto &[name, format] : {std::pair{"GIFT", testexport::Format::Gift},
                                       std::pair{"Moodle XML", testexport::Format::MoodleXml},
                                       std::pair{"QTI package", testexport::Format::QtiPackage}}) {
        // Filled by the encoding runs and read only in the export label, so encoding has to come
        // first.
        qint64 size = 0;
        const Figures encode = timed(runs, [&] {
            QByteArray bytes;
            (void)testexport::Encode(big, format, &bytes); // only the time counts here
            size = bytes.size();
        });
        const QString path = dir.filePath(QStringLiteral("out") + testexport::Extension(format));
        // Export gets the content and not the bytes encoded above, so this figure includes
        // encoding as well as writing. From the second run on, the file already exists at that
        // path.
        const Figures write = timed(runs, [&] {
            if (!testexport::Export(big, format, path).isEmpty())
                std::printf("export failed\n");
        });
        char label[80];
        std::snprintf(label, sizeof label, "encode %s, 90000 questions", name);
        print(label, encode, 90000);
        std::snprintf(label, sizeof label, "export %s to disk (%.1f MB)", name, double(size) / 1e6);
        print(label, write, 90000);
    }
    return 0;
}
