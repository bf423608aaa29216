// Records waiting on this computer: written whole or not at all (a full disk
// leaves no empty file and says so), read whole whatever their size, and a
// file that cannot be read named rather than skipped.
#include "results/resultsdb.h"
#include "results/resultspending.h"
#include "results/resultstable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "testsystem.h"

namespace {

ResultRecord record(const QString &name)
{
    ResultRecord r;
    r.pupilName = name;
    r.testTitle = QStringLiteral("Дроби");
    r.testTopic = QStringLiteral("Математика");
    r.rightCount = 2;
    r.usedTime = QStringLiteral("1:05:3");
    r.questionCount = QStringLiteral("3");
    r.result = QStringLiteral("Работа выполнена на 66%");
    r.key = resultstable::newKey();
    return r;
}

// A 1 MB file system of the test's own, filled to the last byte; root only.
class FullDisk
{
public:
    QString start()
    {
        if (!testsystem::isRoot())
            return QStringLiteral("mounting a small file system needs root");
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=1m"), QStringLiteral("tmpfs"), m_dir.path()}) !=
            0)
            return QStringLiteral("mount -t tmpfs failed");
        m_mounted = true;
        QDir().mkpath(folder());
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("no filler");
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // the last bytes of a block too
        while (filler.write("x", 1) == 1) {
        }
        return QString();
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("pending")); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class tst_resultspending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The pupil is told the truth: nothing kept, no empty file left behind
    // to look like a kept record.
    void aFullDiskKeepsNothingAndSaysSo()
    {
        FullDisk disk;
        if (const QString skipped = disk.start(); !skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        const PendingResults pending(disk.folder());
        const QString reason = pending.add(record(QStringLiteral("Иванов")));
        QVERIFY2(reason.contains(QStringLiteral("диск")) || reason.contains(QStringLiteral("мест")),
                 qPrintable(reason));
        QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(pending.count(), 0);

        // nor does this computer's results file claim to have kept it
        qputenv("TMP", disk.path().toLocal8Bit());
        ResultsDatabase db(disk.path());
        db.setPendingFolder(disk.folder());
        const QString told = db.append(record(QStringLiteral("Петров")));
        qunsetenv("TMP");
        QVERIFY2(told.startsWith(QStringLiteral("Результат не сохранён")) &&
                     told.contains(QStringLiteral("нет свободного места")),
                 qPrintable(told));
        QVERIFY(!db.keptPending());
        QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Far beyond any small read: 90000 answers come back as written.
    void aLargeRecordIsReadWhole()
    {
        QTemporaryDir dir;
        const PendingResults pending(dir.path());
        ResultRecord r = record(QStringLiteral("длинный тест"));
        for (int q = 1; q <= 90000; ++q)
            r.answers.append({q, q % 4 + 1, q % 3 == 0});
        QCOMPARE(pending.add(r), QString());
        const QList<PendingResults::Entry> back = pending.entries();
        QCOMPARE(back.size(), 1);
        QVERIFY(QFileInfo(back[0].file).size() > (1 << 20));
        QCOMPARE(back[0].record.answers.size(), 90000);
        QCOMPARE(back[0].record.answers.last().question, 90000);
        QCOMPARE(back[0].record.key, r.key);
    }

    void anUnreadableFileIsNamed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short")
            << QByteArray("{\"key\": \"a\", \"pupilName\": \"Ив") << QStringLiteral("повреждён");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("повреждён");
        QTest::newRow("no key") << QByteArray("{\"pupilName\": \"Иванов\"}")
                                << QStringLiteral("нет её ключа");
    }

    // Named to the caller, then set aside with its reason: kept, out of the
    // queue, and never over another file set aside.
    void anUnreadableFileIsNamed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const PendingResults pending(dir.path());
        QCOMPARE(pending.add(record(QStringLiteral("хороший"))), QString());
        const QString name = dir.filePath(QStringLiteral("000000000000001-x.rec"));
        for (int copy = 0; copy < 2; ++copy) {
            QFile bad(name);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(bytes);
            bad.close();
            QList<PendingResults::Refused> unreadable;
            QCOMPARE(pending.entries(&unreadable).size(), 1);
            QCOMPARE(unreadable.size(), 1);
            QCOMPARE(unreadable[0].file, name);
            QVERIFY2(unreadable[0].reason.contains(reason), qPrintable(unreadable[0].reason));
            QCOMPARE(pending.setAside(name, unreadable[0].reason), QString());
        }
        QCOMPARE(pending.count(), 1);
        const QList<PendingResults::Refused> aside = pending.refused();
        QCOMPARE(aside.size(), 2);
        for (const PendingResults::Refused &r : aside) {
            QVERIFY(r.reason.contains(reason));
            QFile kept(r.file);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
        }
    }
};

QTEST_GUILESS_MAIN(tst_resultspending)
#include "tst_resultspending.moc"
