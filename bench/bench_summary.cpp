// The summary window over a local results database of many records.
//
//   bench_summary [records] [runs]
//
// Fills a fresh base.mdb in a temporary TMP folder (10 answers per record),
// then times the window's first view (read, model, table shown), a filter
// change, the statistics with the chart, the item analysis of one test, a
// sort by name, and a full CSV and .xlsx export. Prints the median of the runs.

#include "results/resultstable.h"
#include "summary/csvexport.h"
#include "summary/frmSummary.h"
#include "summary/localsource.h"
#include "summary/xlsxexport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Writes the rows straight into the three tables. Everything but the keys and the times follows
// from i, so each fill of the same size has the same content.
void fill(const ResultsDatabase &database, int records)
{
    ResultsConnection c;
    if (!database.open(c).isEmpty())
        qFatal("cannot open the database");
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    // One transaction holds all the inserts; left alone, SQLite would commit every row by itself,
    // and the fill would take far longer.
    q.exec(QStringLiteral("BEGIN"));
    const QStringList names{"Иванов", "Петрова", "Сидоров", "Кузнецова", "Смирнов", "Попова"};
    // The three statements are prepared once and run again for each row. Values are bound by
    // position, so the order of the addBindValue calls must follow the question marks and the
    // columns.
    QSqlQuery base(db), runs(db), answers(db);
    base.prepare(QStringLiteral("INSERT INTO Base VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // as the program writes them: the time beside the record's key and rowid
    runs.prepare(QStringLiteral(
        "INSERT INTO Runs (record, stored, base) VALUES (?, ?, last_insert_rowid())"));
    answers.prepare(QStringLiteral("INSERT INTO Answers VALUES (?, ?, ?, ?)"));
    // Taken once, so all the stored times are counted back from the same moment.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < records; ++i) {
        int right = 0;
        std::array<int, 10> chosen{};
        for (int k = 0; k < 10; ++k) {
            // The right variant of question k is 1 + k % 4. For i = 0 the choices start 1, 4, 3, 2
            // against 1, 2, 3, 4, so every second one is right. Worked through for all i, right
            // comes to 5 when i is even and 0 when it is odd.
            chosen[size_t(k)] = 1 + (i * 7 + k * 3) % 4;
            right += chosen[size_t(k)] == 1 + k % 4 ? 1 : 0;
        }
        base.addBindValue(QStringLiteral("%1 Ученик %2").arg(names[i % 6]).arg(i));
        base.addBindValue(QStringLiteral("Тест %1").arg(i % 40));
        base.addBindValue(QStringLiteral("Тема %1").arg(i % 12));
        base.addBindValue(right);
        // Both numbers are padded to two digits: i = 75 gives 75 % 9 = 3 and 75 % 60 = 15, hence
        // "03:15:07".
        base.addBindValue(QStringLiteral("%1:%2:07")
                              .arg(i % 9, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0')));
        base.addBindValue(QStringLiteral("10"));
        base.addBindValue(QStringLiteral("Работа выполнена на %1%").arg(right * 10));
        // The same key goes into Base, Runs and Answers and is what ties a record's rows together.
        const QString key = resultstable::newKey();
        base.addBindValue(key);
        base.exec();
        // This insert must come right after the one into Base and before the answers:
        // last_insert_rowid() gives the row inserted last on this connection.
        runs.addBindValue(key);
        // Spreads the records over 30 days: i = 31 is stored one day back. Those with i % 30 equal
        // to 0 are stored now, and the "today" filter below relies on them.
        runs.addBindValue(now - (i % 30) * 86400);
        if (!runs.exec())
            qFatal("cannot store a time: %s", qPrintable(runs.lastError().text()));
        for (int k = 0; k < 10; ++k) {
            answers.addBindValue(key);
            answers.addBindValue(k + 1);
            answers.addBindValue(chosen[size_t(k)]);
            // The same comparison as in the count above, so a record's marks add up to its right
            // count.
            answers.addBindValue(chosen[size_t(k)] == 1 + k % 4 ? 1 : 0);
            answers.exec();
        }
    }
    q.exec(QStringLiteral("COMMIT"));
}

// Reads the clock without restarting it. One timer serves all the steps in main, so each must call
// restart() just before its own work.
double seconds(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // An argument that is not a number becomes 0 and is raised to 1, so there is at least one
    // record, and likewise at least one round.
    const int records = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    QTemporaryDir tmp;
    // Set before the database and the window are built, so code that looks up TMP finds the
    // throwaway folder.
    qputenv("TMP", tmp.path().toLocal8Bit());
    const ResultsDatabase database(tmp.path());
    QElapsedTimer t;
    t.start();
    fill(database, records);
    std::printf("%d records with 10 answers each, filled in %.1f s\n", records, seconds(t));

    // The map prints its lines in the order of their names; the two leading spaces put the "of it"
    // lines ahead of the rest.
    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < rounds; ++round) {
        LocalResultsSource source(database);
        {
            // This block times the parts of the first view on a list and models of its own, which
            // are gone before the window is built; the window then does its reading afresh. The
            // name hides the record count outside.
            QList<SummaryRecord> records;
            t.restart();
            if (const QString error = source.readRecords(&records); !error.isEmpty()) {
                std::fprintf(stderr, "reading failed: %s\n", qPrintable(error));
                return 1;
            }
            figures["  of it: reading the records"].push_back(seconds(t));
            SummaryTableModel model;
            t.restart();
            model.setRecords(records);
            figures["  of it: the model"].push_back(seconds(t));
            SummaryFilterModel proxy;
            proxy.setSourceModel(&model);
            t.restart();
            proxy.setFilter({});
            // Gathering the list is part of the work being timed, though its content is not used.
            const QList<const SummaryRecord *> shown = proxy.shown();
            figures["  of it: filter and the shown rows"].push_back(seconds(t));
        }
        t.restart();
        // Building the window is inside the time, and processEvents lets the table be laid out and
        // painted before the clock is read.
        frmSummary w(source);
        w.show();
        QApplication::processEvents();
        figures["first view (read, table shown)"].push_back(seconds(t));

        // The controls are found by object name, and findChild gives null for an unknown one, so a
        // control renamed in the window must be renamed here too.
        auto *test = w.findChild<QComboBox *>(QStringLiteral("cbTest"));
        t.restart();
        test->setCurrentIndex(5);
        QApplication::processEvents();
        figures["filter change: one test"].push_back(seconds(t));
        // The test chosen above is still set, so the name is searched for within that one test.
        t.restart();
        w.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("иван"));
        QApplication::processEvents();
        figures["filter change: part of a name"].push_back(seconds(t));
        // Both filters are taken off and the events run before the clock restarts, so the next
        // figure starts from the full table.
        w.findChild<QLineEdit *>(QStringLiteral("txtName"))->clear();
        test->setCurrentIndex(0);
        QApplication::processEvents();
        t.restart();
        w.findChild<QPushButton *>(QStringLiteral("cmdToday"))->click();
        QApplication::processEvents();
        figures["filter change: stored today"].push_back(seconds(t));
        // Record 0 is stored at the time of the fill, so an empty table here means that the times
        // did not come through, and the figure would be worthless.
        if (w.filterModel().rowCount() == 0)
            qFatal("the records were read without their times");
        w.findChild<QPushButton *>(QStringLiteral("cmdReset"))->click();
        QApplication::processEvents();

        t.restart();
        const resultsummary::Stats stats = w.tableModel().stats(w.filterModel().shownRows());
        auto *chart = w.findChild<BandChartView *>(QStringLiteral("chart"));
        chart->setCounts(stats.bands);
        // Rendering into an image draws the chart at once, so its painting is in the time without
        // waiting for the event loop.
        QImage image(chart->size(), QImage::Format_ARGB32);
        chart->render(&image);
        figures["statistics and chart, all shown"].push_back(seconds(t));

        // Choosing the test comes before the restart, so this figure is for the change of tab and
        // the events that follow, not for the call that sets the filter.
        test->setCurrentIndex(5);
        t.restart();
        w.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(1);
        QApplication::processEvents();
        figures["item analysis of one test"].push_back(seconds(t));
        test->setCurrentIndex(0);
        QApplication::processEvents();

        t.restart();
        w.findChild<QTableView *>(QStringLiteral("tblResults"))
            ->sortByColumn(0, Qt::AscendingOrder);
        QApplication::processEvents();
        figures["sort all by name"].push_back(seconds(t));

        const QString path = tmp.filePath(QStringLiteral("export.csv"));
        t.restart();
        // The list of shown rows is built inside the time here, as it is for the workbook below.
        const QString problem = csvexport::Save(path, w.tableModel(), w.filterModel().shownRows());
        // An empty string means success. qFatal ends the program at once, without destructors, so
        // the temporary folder stays behind for a look.
        if (!problem.isEmpty())
            qFatal("export failed: %s", qPrintable(problem));
        figures["full CSV export"].push_back(seconds(t));

        t.restart();
        const QString bookProblem = xlsxexport::Save(tmp.filePath(QStringLiteral("export.xlsx")),
                                                     w.tableModel(), w.filterModel().shownRows());
        if (!bookProblem.isEmpty())
            qFatal("export failed: %s", qPrintable(bookProblem));
        figures["full .xlsx export"].push_back(seconds(t));
    }
    for (auto &[name, values] : figures) {
        // Sorting puts the least value in front and the greatest at the back; of 5 rounds the
        // median is the value at index 2. No list is empty, as a name enters the map together with
        // its first value.
        std::sort(values.begin(), values.end());
        std::printf("%-34s median %7.3f s  (min %.3f, max %.3f)\n", name.c_str(),
                    values[values.size() / 2], values.front(), values.back());
    }
    return 0;
}
