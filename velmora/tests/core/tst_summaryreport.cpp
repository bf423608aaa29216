// The printed summary: pages as the table needs; a cancelled one leaves no file.
#include "fulldisk.h"
#include "summary/summaryreport.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pages of a PDF file: pdfinfo where it is installed, else the page objects.
int pdfPages(const QString &path)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess p;
        p.start(pdfinfo, {path});
        // The output is read only after the process ends, so the match sees the whole report and
        // not a first part of it.
        p.waitForFinished();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(p.readAll()));
        // No "Pages:" line gives -1, which no expected count can equal, so a broken PDF fails the
        // comparison.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so binary streams in the file can't upset the
    // search. [^s] passes over the /Pages tree node: a file with two pages has two /Page objects
    // and gives 2.
    return int(QString::fromLatin1(f.readAll())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

summaryreport::Geometry a4Geometry()
{
    // The buffer is declared before the writer so that it is destroyed after it; the writer holds
    // a pointer to it. What lands in it is never read, only the measures matter.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    summaryreport::SetUpPage(&writer);
    return summaryreport::Measure(&writer);
}

} // namespace

// Builds real PDFs from one shared set of records and checks the page count, the progress calls
// and what stays on disk.
class tst_summaryreport : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase() and only read afterwards. Each Content points to it and
    // selects records by index.
    SummaryTableModel m_model;

private Q_SLOTS:
    void initTestCase()
    {
        QList<SummaryRecord> records;
        // Tests index records up to firstRows + rowsPerPage, so there must be more of them than
        // that sum.
        for (int i = 0; i < 400; ++i) {
            SummaryRecord r;
            r.fields.pupilName =
                QStringLiteral("Ученик с очень длинным именем и фамилией %1").arg(i);
            r.fields.testTitle = QStringLiteral("Дроби");
            r.fields.testTopic = QStringLiteral("Математика");
            r.fields.rightCount = i % 4;
            r.fields.questionCount = QStringLiteral("3");
            r.fields.usedTime = QStringLiteral("01:05:03");
            // Integer division gives 0, 33, 66 and 100 as i % 4 goes from 0 to 3.
            r.fields.result = QStringLiteral("Работа выполнена на %1%").arg(100 * (i % 4) / 3);
            records << r;
        }
        m_model.setRecords(records);
    }

    void pagesAsTheTableNeeds_data()
    {
        // The row counts come from the measured layout, so a change of font or margins moves the
        // page limits and the expectations together. With 20 rows on the first page and 30 on
        // later ones, 20 rows need 1 page, 21 and 50 need 2, and 51 need 3.
        const summaryreport::Geometry g = a4Geometry();
        QVERIFY(g.firstRows >= 5);
        QVERIFY(g.rowsPerPage > g.firstRows);
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // An empty table still prints one page.
        QTest::newRow("no records") << 0 << 1;
        QTest::newRow("first page full") << g.firstRows << 1;
        QTest::newRow("one more") << g.firstRows + 1 << 2;
        QTest::newRow("second page full") << g.firstRows + g.rowsPerPage << 2;
        QTest::newRow("into the third") << g.firstRows + g.rowsPerPage + 1 << 3;
    }

    void pagesAsTheTableNeeds()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        summaryreport::Content content;
        content.model = &m_model;
        for (int i = 0; i < rows; ++i)
            content.rows << i;
        // These are pointers into m_model, valid as long as its records aren't replaced.
        QList<const SummaryRecord *> shown;
        for (int i = 0; i < rows; ++i)
            shown << &m_model.record(i);
        content.stats = resultsummary::Compute(shown);
        content.filters = resultsummary::Filter().describe();
        content.made = QDateTime::currentDateTime();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Отчёт.pdf"));
        QList<int> seen;
        QCOMPARE(summaryreport::SavePdf(path, content,
                                        [&](int done, int total) {
                                            seen << done;
                                            // False stops the report, so a wrong total also shows
                                            // up as a wrong number of pages.
                                            return total == pages;
                                        }),
                 QString());
        QCOMPARE(pdfPages(path), pages);
        // One call for each page. This check comes before last(), which needs a list that isn't
        // empty.
        QCOMPARE(seen.size(), pages);
        QCOMPARE(seen.last(), pages);
    }

    void cancelledReportLeavesNoFile()
    {
        summaryreport::Content content;
        content.model = &m_model;
        for (int i = 0; i < 400; ++i)
            content.rows << i;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        int calls = 0;
        // The first call returns true and the second false. The result is an empty string all the
        // same: cancelling isn't reported as an error.
        QCOMPARE(summaryreport::SavePdf(path, content,
                                        [&](int done, int) {
                                            ++calls;
                                            return done < 2;
                                        }),
                 QString());
        QCOMPARE(calls, 2); // stopped at the second page
        // The whole folder is checked and not just r.pdf, so a partial file under another name
        // fails too.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void fullDiskLeavesNothingHalfWritten_data() { fullDiskRows(); }
    void fullDiskLeavesNothingHalfWritten()
    {
        checkFullDiskWriter(QStringLiteral("r.pdf"), [this](const QString &path) {
            summaryreport::Content content;
            content.model = &m_model;
            // Three rows fit on the first page, since firstRows is at least 5.
            content.rows = {0, 1, 2};
            return summaryreport::SavePdf(path, content);
        });
    }
};

// Laying out text for a PDF needs Qt's fonts, and so a GUI application object.
QTEST_MAIN(tst_summaryreport)
#include "tst_summaryreport.moc"
