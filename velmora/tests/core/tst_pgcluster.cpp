// The throwaway server of the tests: a test process stopped from outside
// leaves no server running and, by the next start, no folder behind.
#include "pgcluster.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Starts this same executable a second time as a child that runs a cluster, ends that child by a
// signal or an abort, and checks what is left behind. The argument below picks the role in main:
// with it the process runs ClusterHolder, without it the parent test. The child prints its folder
// and server pid, and the parent reads them from the pipe and then watches the server through
// /proc. After the child has ended, the parent calls reapLeftovers and expects both server and
// folder to be gone.
const char *const kHolderArg = "--hold-cluster";

// A live process, not a zombie.
bool alive(qint64 pid)
{
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // blanks or ')'. Hence the search for the last ')' and the step of two: "12 (a) b) S 1" gives
    // "S 1". No such file means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace

// The killed test: starts a cluster, says where and which server, then waits
// for a line on its input ("abort" aborts) or for a signal.
class ClusterHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsItsCluster()
    {
        PgCluster pg;
        const QString error = pg.start(QStringLiteral(VELMORA_SERVER_SCHEMA));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        std::printf("folder=%s\nserver=%lld\n", qPrintable(pg.folder()), pg.serverPid());
        // Output to a pipe is held back in a buffer, so without the flush the parent would wait
        // for lines that stay here.
        std::fflush(stdout);
        char line[16] = {};
        if (std::fgets(line, sizeof line, stdin) && qstrcmp(line, "abort\n") == 0)
            std::abort();
    }
};

class tst_pgcluster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!PgCluster::available())
            QSKIP(PgCluster::unavailableReason());
    }

    void aTestStoppedFromOutsideLeavesNoServer_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("stoppedAtOnce");
        QTest::newRow("SIGTERM") << int(SIGTERM) << true;
        QTest::newRow("SIGINT") << int(SIGINT) << true;
        QTest::newRow("abort") << int(SIGABRT) << true;
#ifndef Q_OS_WIN
        QTest::newRow("SIGKILL, reaped by the next start") << int(SIGKILL) << false;
#endif
    }
    void aTestStoppedFromOutsideLeavesNoServer()
    {
        QFETCH(int, signal);
        QFETCH(bool, stoppedAtOnce);
        QProcess holder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
        holder.setProcessEnvironment(env);
        holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHolderArg)});
        QString folder;
        qint64 server = 0;
        // Ends with server still 0 when the child exits early or says nothing for a minute; the
        // check after the loop then shows the child's error output. The folder is printed first,
        // so it is known once the pid is.
        while (server == 0 && holder.waitForReadyRead(60000)) {
            while (holder.canReadLine()) {
                const QString line = QString::fromLocal8Bit(holder.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("folder=")))
                    folder = line.mid(7);
                else if (line.startsWith(QStringLiteral("server=")))
                    server = line.mid(7).toLongLong();
            }
        }
        QVERIFY2(server > 0, holder.readAllStandardError().constData());
        QVERIFY(alive(server));
        // a test still running keeps its cluster
        PgCluster::reapLeftovers();
        QVERIFY(alive(server));
        QVERIFY(QFileInfo::exists(folder));

        if (signal == SIGABRT)
            holder.write("abort\n");
        else
#ifndef Q_OS_WIN
            ::kill(pid_t(holder.processId()), signal);
#endif
        QVERIFY(holder.waitForFinished(30000));
        // The child must die of the signal itself, not catch it and exit normally; for such an end
        // QProcess gives the signal number as the exit code on Unix.
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        QCOMPARE(holder.exitCode(), signal);
        if (stoppedAtOnce)
            QTRY_VERIFY_WITH_TIMEOUT(!alive(server), 10000);

        // SIGKILL lets the child run no cleanup, so in that row this call has to end the server.
        PgCluster::reapLeftovers();
        QVERIFY(!alive(server));
        QVERIFY(!QFileInfo::exists(folder));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kHolderArg) == 0) {
        // a test run in the background may have inherited an ignored SIGINT
        std::signal(SIGINT, SIG_DFL);
        ClusterHolder holder;
        // An argument count of 1 hides the holder argument from Qt Test, which would take it for
        // an option of its own and refuse it.
        return QTest::qExec(&holder, 1, argv);
    }
    tst_pgcluster test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pgcluster.moc"
