// Work off the window's thread ends cleanly, with the heap busy as the thread
// ends (on Windows a thread of the C++ library faulted there).
#include "summary/localsource.h"
#include "system/platform.h"
#include "system/workerthread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs work on a worker and, once the work is done, allocates small blocks
// full of ones while the thread ends, as a busy window does: memory that the
// thread's end frees too early is taken again and overwritten at once.
void runWithBusyHeap(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    WorkerThread worker([&] {
        work();
        done = true;
    });
    while (!done) {
        std::this_thread::yield();
    }
    std::vector<std::unique_ptr<char[]>> blocks(4096);
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; t.elapsed() < 50; ++i) {
        const size_t size = 8 + 8 * (i % 8);
        blocks[i % blocks.size()].reset(new char[size]);
        std::memset(blocks[i % blocks.size()].get(), 0xff, size);
    }
    worker.join();
}

} // namespace

class tst_workerthread : public QObject
{
    Q_OBJECT

private slots:
    // as the program starts
    void initTestCase() { platform::prepareProcess(); }

    void regularExpressionOnWorker()
    {
        for (int i = 0; i < 5; ++i) {
            bool matched = false;
            runWithBusyHeap([&] {
                const QRegularExpression re(QStringLiteral("^[a-z]+\\.rec$"));
                matched = re.match(QStringLiteral("abc.rec")).hasMatch();
            });
            QVERIFY(matched);
        }
    }

    // The summary's read, which lists the waiting records by a name pattern.
    void summaryReadOnWorker()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        qputenv("TMP", QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
        ResultsDatabase db(tmp.path());
        db.setPendingFolder(tmp.filePath(QStringLiteral("pending")));
        ResultRecord r;
        r.pupilName = QStringLiteral("Иванова Мария");
        r.testTitle = QStringLiteral("Дроби");
        r.questionCount = QStringLiteral("1");
        r.rightCount = 1;
        r.result = QStringLiteral("Работа выполнена на 100%");
        QCOMPARE(db.append(r), QString());
        for (int i = 0; i < 5; ++i) {
            QString error = QStringLiteral("не прочитано");
            QList<SummaryRecord> records;
            runWithBusyHeap([&] {
                LocalResultsSource source(db);
                error = source.readRecords(&records);
            });
            QCOMPARE(error, QString());
            QCOMPARE(records.size(), 1);
        }
    }

    // Started again, and ended without being started.
    void startedAgainAndNever()
    {
        std::atomic<int> runs{0};
        WorkerThread worker;
        QVERIFY(!worker.joinable());
        worker.join();
        worker.start([&] { ++runs; });
        worker.start([&] { ++runs; }); // waits for the first
        QVERIFY(worker.joinable());
        worker.join();
        QVERIFY(!worker.joinable());
        QCOMPARE(runs.load(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_workerthread)
#include "tst_workerthread.moc"
