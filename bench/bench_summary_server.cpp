// The summary window over the results server: a throwaway PostgreSQL cluster
// of its own filled with many records (10 answers each), then the window's
// first view (connect, read, table shown), a filter change, the item analysis
// of one test and the full CSV and .xlsx exports. Prints min, median and max.
//
//   bench_summary_server [records] [runs]

#include "pgcluster.h"
#include "summary/csvexport.h"
#include "summary/frmSummary.h"
#include "summary/serversource.h"
#include "summary/xlsxexport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives the time since the last start or restart and leaves the clock running, so it can be read
// inside the argument list of a printf.
double seconds(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The records as the local benchmark makes them: six names, 40 tests, 12
// topics, stored over the last 30 days, and 10 answers of each.
QString fill(PgCluster &pg, int records)
{
    // The server makes the rows itself, so no record travels from here. One arg() call fills both
    // places marked %1; the modulo signs are left alone because a space follows them. Arrays start
    // at 1 in SQL, hence i % 6 + 1. The key is the md5 of i, so the second insert can work out the
    // same keys without asking for them. Record 31 is stored one day back plus 31 ms. ANALYZE
    // gives the planner fresh statistics after so large an insert.
    return pg.superuser(
        QStringLiteral(
            "INSERT INTO \"Base\" (\"Фамилия и имя\", \"Название теста\", \"Тематика теста\", "
            "\"Количество правельных ответов\", \"Время\", \"Число вопросов\", \"Результат\", "
            "record_key, stored_at) "
            "SELECT (ARRAY['Иванов','Петрова','Сидоров','Кузнецова','Смирнов','Попова'])"
            "[i % 6 + 1] || ' Ученик ' || i, 'Тест ' || (i % 40), 'Тема ' || (i % 12), "
            "i % 11, lpad((i % 9)::text, 2, '0') || ':' || lpad((i % 60)::text, 2, '0') || "
            "':07', '10', 'Работа выполнена на ' || (i % 11) * 10 || '%', "
            "md5(i::text)::uuid, now() - (i % 30) * interval '1 day' + i * interval '1 ms' "
            "FROM generate_series(0, %1 - 1) AS i;"
            "INSERT INTO \"Answers\" SELECT md5(i::text)::uuid, k + 1, 1 + (i * 7 + k * 3) % 4, "
            "1 + (i * 7 + k * 3) % 4 = 1 + k % 4 "
            "FROM generate_series(0, %1 - 1) AS i, generate_series(0, 9) AS k;"
            "ANALYZE \"Base\"; ANALYZE \"Answers\"")
            .arg(records));
}

} // namespace

int main(int argc, char *argv[])
{
    // Set whatever the environment says, and before QApplication reads it, so no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    // Asked first, so a computer without the server or the driver gets a plain message instead of
    // a failed start.
    if (!PgCluster::available()) {
        std::printf("PostgreSQL server binaries or Qt's QPSQL driver are not installed\n");
        return 1;
    }
    // Declared before the sources and windows, so it is destroyed after them and the server
    // outlives its users.
    PgCluster pg;
    QString error = pg.start(QStringLiteral(VELMORA_SERVER_SCHEMA));
    if (!error.isEmpty()) {
        std::printf("cannot start the cluster: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer t;
    // Started after the cluster is up, so the time printed for the fill leaves out the server's
    // start.
    t.start();
    error = fill(pg, records);
    if (!error.isEmpty()) {
        std::printf("cannot fill the server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d server records with 10 answers each, filled in %.1f s\n", records, seconds(t));

    QTemporaryDir tmp;
    qputenv("TMP", tmp.path().toLocal8Bit());
    // The fill runs as superuser, but the reading below goes through the teacher's connection and
    // so under that role's rights.
    const QString teacher = pg.connection(QStringLiteral("teacher"));
    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < rounds; ++round) {
        // A new source in each round, so no round begins with a source that an earlier one has
        // used.
        ServerResultsSource source(teacher, tmp.filePath(QStringLiteral("pending")));
        {
            QList<SummaryRecord> read;
            t.restart();
            error = source.readRecords(&read);
            figures["  of it: reading the records"].push_back(seconds(t));
            // A short read would make every later figure look too good, so the count must match
            // exactly. The size is cast because %d expects an int.
            if (!error.isEmpty() || read.size() != records)
                qFatal("read %d records: %s", int(read.size()), qPrintable(error));
        }
        // The clock covers building the window as well as showing it, so the read that fills the
        // table is counted here again.
        t.restart();
        frmSummary w(source);
        w.show();
        QApplication::processEvents();
        figures["first view (connect, read, table shown)"].push_back(seconds(t));

        auto *test = w.findChild<QComboBox *>(QStringLiteral("cbTest"));
        t.restart();
        test->setCurrentIndex(5);
        QApplication::processEvents();
        figures["filter change: one test"].push_back(seconds(t));
        t.restart();
        w.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("иван"));
        QApplication::processEvents();
        figures["filter change: part of a name"].push_back(seconds(t));
        // Only the name is cleared; the test stays chosen, and that is what gives the item
        // analysis below its one test.
        w.findChild<QLineEdit *>(QStringLiteral("txtName"))->clear();
        t.restart();
        w.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(1);
        QApplication::processEvents();
        figures["item analysis of one test"].push_back(seconds(t));
        // Takes off the chosen test, so that the exports write all the records and not one test's
        // share.
        w.findChild<QPushButton *>(QStringLiteral("cmdReset"))->click();
        QApplication::processEvents();

        // Taken once, outside the time, so both exports write the same rows and their figures
        // cover the writing alone.
        const QList<int> rows = w.filterModel().shownRows();
        t.restart();
        error = csvexport::Save(tmp.filePath(QStringLiteral("export.csv")), w.tableModel(), rows);
        // The figure is stored before the error is looked at; a failed export still leaves no
        // false line, as qFatal ends the program before anything is printed.
        figures["full CSV export"].push_back(seconds(t));
        if (!error.isEmpty())
            qFatal("CSV export failed: %s", qPrintable(error));
        t.restart();
        error = xlsxexport::Save(tmp.filePath(QStringLiteral("export.xlsx")), w.tableModel(), rows);
        figures["full .xlsx export"].push_back(seconds(t));
        if (!error.isEmpty())
            qFatal(".xlsx export failed: %s", qPrintable(error));
    }
    // The lines come out in the order of their names. Each list is sorted in place; with an even
    // number of rounds the median is the upper of the two middle values.
    for (auto &[name, values] : figures) {
        std::sort(values.begin(), values.end());
        std::printf("%-42s median %7.3f s  (min %.3f, max %.3f)\n", name.c_str(),
                    values[values.size() / 2], values.front(), values.back());
    }
    return 0;
}
