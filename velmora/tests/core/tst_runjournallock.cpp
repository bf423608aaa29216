// The lock of a run's journal left behind by a process that was killed, when
// the next Velmora gets the same process number (as Windows hands them out).
#include "taking/runjournal.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kThree = QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm");

RunJournalState sampleState()
{
    RunJournalState s;
    [&] { QCOMPARE(RunJournal::describeTest(kThree, &s), QString()); }();
    s.testTitle = QStringLiteral("Планеты");
    s.testTopic = QStringLiteral("Астрономия");
    s.questionCount = QStringLiteral("3");
    s.pupil = QStringLiteral("Анна Петрова");
    s.startedMs = 1700000000000;
    s.order.questions = {1, 2, 3};
    s.order.variants = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    s.clocks = {2, 1, 59, 0, 0, 0, 0};
    return s;
}

// The bytes this process writes into a lock it takes.
QByteArray ourLockBytes(const QString &folder)
{
    const QString probe = folder + QStringLiteral("/probe.lock");
    QLockFile lock(probe);
    if (!lock.tryLock(0)) {
        return {};
    }
    QFile file(probe);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    lock.unlock();
    return bytes;
}
} // namespace

class tst_runjournallock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lockLeftUnderOurNumberIsStale();
};

void tst_runjournallock::lockLeftUnderOurNumberIsStale()
{
    QTemporaryDir dir;
    RunJournal killed(dir.path());
    QCOMPARE(killed.begin(sampleState()), QString());
    const QString path = killed.path();
    const QString lockPath = path.left(path.size() - 4) + QStringLiteral(".lock");
    killed.release();
    QVERIFY(!QFile::exists(lockPath));

    // the killed process's lock, naming the number this process now has
    const QByteArray left = ourLockBytes(dir.path());
    QVERIFY(!left.isEmpty());
    QFile file(lockPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(left), left.size());
    file.close();

    RunJournal next(dir.path());
    QVERIFY(next.claim(path));
    RunJournalState read;
    QCOMPARE(next.read(&read), QString());
    QCOMPARE(read.pupil, QStringLiteral("Анна Петрова"));

    // while it holds the journal, nothing else in this process takes it
    RunJournal other(dir.path());
    QVERIFY(!other.claim(path));
    QVERIFY(QFile::exists(lockPath));
    next.release();
    QVERIFY(other.claim(path));
}

QTEST_GUILESS_MAIN(tst_runjournallock)
#include "tst_runjournallock.moc"
