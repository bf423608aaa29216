// The results stores: records stored per second by 1 and 32 writers on the
// server (each its own connection) beside this computer's SQLite file, the
// time the results window takes to show its first record with 100000 records
// on the server, how long a pupil waits when the server is away, and, on a
// line that goes dead after the connection was made, the time to the pupil's
// message and to a finished close.
//
//   bench_results [records per writer]
//
// Starts a throwaway PostgreSQL cluster of its own in a temporary folder.

#include "pgcluster.h"
#include "results/frmBase.h"
#include "results/resultsdb.h"
#include "results/resultsserver.h"
#include "tcpforwarder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

ResultRecord record(int writer, int i)
{
    // The writer number goes into the name and the record number into the title, so within one
    // rate run no two records share both; record(3, 5) is pupil 3 with test 5.
    ResultRecord r;
    r.pupilName = QStringLiteral("Ученик %1").arg(writer);
    r.testTitle = QStringLiteral("Тест %1").arg(i);
    r.testTopic = QStringLiteral("Математика");
    // The count, the number of questions and the percentage are separate fields that nothing here
    // ties together: 7 right of 10 is the 70% written out below, so change them together.
    r.rightCount = 7;
    r.usedTime = QStringLiteral("3:12:5");
    r.questionCount = QStringLiteral("10");
    r.result = QStringLiteral("Работа выполнена на 70%");
    return r;
}

// Records per second of `writers` threads, each storing `count` records
// through a store of its own; failures counts the records not stored at once.
template <typename MakeStore>
double storeRate(int writers, int count, MakeStore make, int *failures)
{
    // All writer threads add to this counter, hence the atomic; it reaches the caller's plain int
    // only after the joins.
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    // The clock starts before the threads do, so starting them and building each store count
    // towards the rate as well as the appends.
    timer.start();
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The writer number is captured by value because the loop changes it while threads already
        // run. The rest is captured by reference, which holds only because all threads are joined
        // before this function returns.
        threads.emplace_back([&, w] {
            // Each store is made, used and destroyed inside its own thread. Qt ties an SQL
            // connection to the thread that opened it, so a store should not be built outside and
            // handed in.
            auto store = make(w);
            for (int i = 0; i < count; ++i) {
                // An empty text from append means stored; any other text is counted and the loop
                // goes on with the next record.
                if (!store->append(record(w, i)).isEmpty())
                    ++failed;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    *failures = failed;
    // The product counts every append, also those reported in failures: 32 writers with 200
    // records in 2 s give 3200 per second. Converting to double first keeps large counts from
    // overflowing int.
    return double(writers) * count / (double(timer.nsecsElapsed()) / 1e9);
}

// A server that takes the connection and never answers.
int silentServer(const QString &path)
{
    // Nothing ever calls accept: the kernel completes the connection from the listen queue, so a
    // client gets through and then waits for a reply that does not come.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    // The address field has a fixed size; qstrncpy cuts a longer path to fit and always ends it
    // with a zero byte.
    qstrncpy(address.sun_path, p.constData(), sizeof address.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 8) != 0)
        return -1;
    return fd;
}

// Only append is timed, not the construction of the store. An empty message means the record got
// through, so the figure would not be a wait for an absent server; the note then appears above the
// caller's row, because this call is an argument of that printf.
double pupilsWait(const QString &connection, QTemporaryDir &pending)
{
    ResultsServer server(connection, pending.path());
    QElapsedTimer timer;
    timer.start();
    const QString message = server.append(record(0, 0));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (message.isEmpty())
        std::printf("  (the record was stored after all)\n");
    return seconds;
}

// How long closing takes after a start-up send and a pupil's record, both
// to a server that never answers.
double closingWait(const QString &connection, QTemporaryDir &pending)
{
    QElapsedTimer timer;
    {
        ResultsServer server(connection, pending.path());
        server.sendInBackground();
        (void)server.append(record(0, 1));
        timer.start();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int perWriter = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    if (!PgCluster::available()) {
        std::printf("PostgreSQL server binaries or Qt's QPSQL driver are not installed\n");
        return 1;
    }
    PgCluster pg;
    pg.enableTcp(); // for the proxy of the dead line
    const QString error = pg.start(QStringLiteral(VELMORA_SERVER_SCHEMA));
    if (!error.isEmpty()) {
        std::printf("cannot start the cluster: %s\n", qPrintable(error));
        return 1;
    }
    const QString pupil = pg.connection(QStringLiteral("pupil"));
    const QString teacher = pg.connection(QStringLiteral("teacher"));

    std::printf("records stored per second (%d per writer; each record waits on disk first)\n",
                perWriter);
    for (int writers : {1, 32}) {
        QTemporaryDir folder;
        int failedServer = 0;
        const double server = storeRate(
            writers, perWriter,
            [&](int w) {
                return std::make_unique<ResultsServer>(
                    pupil, folder.filePath(QStringLiteral("p%1").arg(w)));
            },
            &failedServer);
        QTemporaryDir tmp;
        qputenv("TMP", tmp.path().toLocal8Bit());
        int failedLocal = 0;
        const double local = storeRate(
            writers, perWriter,
            [&](int w) {
                auto db = std::make_unique<ResultsDatabase>(tmp.path());
                db->setPendingFolder(folder.filePath(QStringLiteral("l%1").arg(w)));
                return db;
            },
            &failedLocal);
        std::printf(
            "  %2d writer%s: server %8.0f/s%s, local file %8.0f/s%s\n", writers,
            writers == 1 ? " " : "s", server,
            failedServer ? qPrintable(QStringLiteral(" (%1 kept waiting)").arg(failedServer)) : "",
            local,
            failedLocal ? qPrintable(QStringLiteral(" (%1 kept waiting)").arg(failedLocal)) : "");
    }

    // 100000 records on the server, then the results window
    pg.superuser(
        QStringLiteral("TRUNCATE \"Base\" CASCADE; INSERT INTO \"Base\" (\"Фамилия и имя\", "
                       "\"Название теста\", \"Тематика теста\", "
                       "\"Количество правельных ответов\", \"Время\", "
                       "\"Число вопросов\", \"Результат\", record_key) "
                       "SELECT 'Ученик ' || i, 'Тест', 'Тема', i % 10, '1:00:0', '10', "
                       "'Работа выполнена на 50%', gen_random_uuid() "
                       "FROM generate_series(1, 100000) AS i; ANALYZE \"Base\""));
    {
        QTemporaryDir folder;
        QTemporaryDir tmp;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            ResultsDatabase local(tmp.path());
            frmBase window(std::make_shared<ResultsServer>(teacher, folder.path()), local);
            const double opened = double(timer.nsecsElapsed()) / 1e6;
            QElapsedTimer last;
            last.start();
            window.findChild<QPushButton *>(QStringLiteral("cmdLast"))->click();
            std::printf("results window on 100000 server records: first record after %.1f ms "
                        "(shown: %s), last record %.1f ms later\n",
                        opened, window.hasRecord() ? "yes" : "no",
                        double(last.nsecsElapsed()) / 1e6);
        }
    }

    // a line that goes dead mid-lesson: a proxy that stops forwarding
    {
        QTemporaryDir folder;
        TcpForwarder line(pg.port());
        const QString through =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=velmora user=pupil").arg(line.port());
        QElapsedTimer timer;
        double told = 0;
        {
            ResultsServer server(through, folder.path());
            (void)server.append(record(0, 2)); // the connection is made and works
            line.freeze();
            timer.start();
            const QString message = server.append(record(0, 3));
            told = double(timer.nsecsElapsed()) / 1e9;
            if (message.isEmpty())
                std::printf("  (the record was stored after all)\n");
            timer.restart();
        }
        std::printf("dead line: pupil's message after %.3f s, close finished %.3f s later\n", told,
                    double(timer.nsecsElapsed()) / 1e9);
    }

    // the pupil's wait at the end of a run
    {
        QTemporaryDir folder;
        std::printf("pupil's wait before the \"kept on this computer\" message:\n");
        pg.stopServer();
        std::printf("  server stopped:            %.3f s\n", pupilsWait(pupil, folder));
        QTemporaryDir silent;
        const int fd = silentServer(silent.filePath(QStringLiteral(".s.PGSQL.5432")));
        std::printf(
            "  server that never answers: %.3f s\n",
            pupilsWait(
                QStringLiteral("host=%1 port=5432 dbname=velmora user=pupil").arg(silent.path()),
                folder));
        std::printf(
            "closing after a start-up send and a record to it: %.3f s\n",
            closingWait(
                QStringLiteral("host=%1 port=5432 dbname=velmora user=pupil").arg(silent.path()),
                folder));
        if (fd >= 0)
            close(fd);
    }
    return 0;
}
