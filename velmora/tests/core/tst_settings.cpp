// The settings store: round trips, transactions, other processes, locks and
// files that cannot be read or written.
#include "shell/settingsstore.h"
#include "testsystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {
// A worker process started by the concurrency test: writes its own keys and
// one key shared with every other worker, then exits 0 if all writes stored.
const char *const kWorkerVar = "VELMORA_SETTINGS_WORKER";

// The job reads "folder|id|count", for example "/tmp/x|w0|40". The result becomes the exit code: 0
// when everything was stored, 1 when a write failed, 2 when the job does not have three parts.
int runWorker(const QString &job)
{
    const QStringList parts = job.split(u'|');
    if (parts.size() != 3)
        return 2;
    // Must come before the first write, as the worker has to use the folder of the test that
    // started it.
    SetSettingsFolder(parts[0]);
    const QString id = parts[1];
    const int count = parts[2].toInt();
    for (int i = 0; i < count; ++i) {
        if (!WriteSetting(QStringLiteral("Worker"), id + u'-' + QString::number(i),
                          QStringLiteral("значение %1").arg(i))
                 .isEmpty())
            return 1;
        // differently cased names of one shared value
        const QString shared = i % 2 ? QStringLiteral("ОБЩИЙ") : QStringLiteral("общий");
        // Even steps use the small spelling and odd steps the capital one. All workers must end up
        // sharing a single key.
        if (!WriteSetting(QStringLiteral("Shared"), shared, id).isEmpty())
            return 1;
        // read and written under one lock: no increment may be lost
        const QString failure = ModifySettings([](SettingsTransaction &t) {
            // An absent counter starts from "0". Reading it outside the transaction would let two
            // workers see the same number and store the same sum.
            const int n =
                t.read(QStringLiteral("Counter"), QStringLiteral("n"), QStringLiteral("0")).toInt();
            t.write(QStringLiteral("Counter"), QStringLiteral("n"), QString::number(n + 1));
            // An empty string tells ModifySettings to store the changes. Any other text makes it
            // drop them and return that text.
            return QString();
        });
        if (!failure.isEmpty())
            return 1;
    }
    return 0;
}
} // namespace

// The executable plays two parts: normally it runs these tests, and with the worker variable set
// it is a writer started by startWorkers(). The settings folder is state of the whole process, so
// init() and cleanup() set and reset it around each test.
class tst_settings : public QObject
{
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so it is valid for the length of one test or
    // data row.
    QTemporaryDir *m_dir = nullptr;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        SetSettingsFolder(m_dir->path());
    }
    void cleanup()
    {
        // The store is pointed away from the folder before the folder is deleted.
        SetSettingsFolder(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void defaultFolderIsKeptOffUserFiles()
    {
        // An empty path selects the default folder. Because initTestCase() has turned on test
        // mode, that is not the folder of a real user.
        SetSettingsFolder(QString());
        const QString folder = SettingsFolder();
        QVERIFY(!folder.isEmpty());
        // ".qttest" on Linux, "qttest" on Windows
        QVERIFY2(folder.contains(QStringLiteral("qttest")), qPrintable(folder));
    }

    void namesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("writeSection");
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<QString>("readSection");
        QTest::addColumn<QString>("readKey");
        QTest::newRow("latin key") << "Options"
                                   << "Time"
                                   << "Options"
                                   << "time";
        QTest::newRow("latin section") << "Options"
                                       << "Pass"
                                       << "OPTIONS"
                                       << "Pass";
        QTest::newRow("cyrillic title") << "Tests"
                                        << "Планеты"
                                        << "tests"
                                        << "ПЛАНЕТЫ";
        QTest::newRow("cyrillic yo") << "Tests"
                                     << "Ёлка"
                                     << "Tests"
                                     << "ёЛКА";
        QTest::newRow("mixed scripts") << "Список"
                                       << "Test1"
                                       << "СПИСОК"
                                       << "TEST1";
    }
    void namesIgnoreLetterCase()
    {
        QFETCH(QString, writeSection);
        QFETCH(QString, writeKey);
        QFETCH(QString, readSection);
        QFETCH(QString, readKey);
        // Each row writes under one spelling, reads under the other, and then does the reverse.
        QCOMPARE(WriteSetting(writeSection, writeKey, QStringLiteral("first")), QString());
        QCOMPARE(ReadSetting(readSection, readKey, QStringLiteral("none")),
                 QStringLiteral("first"));
        // a write under the other spelling replaces the one value
        QCOMPARE(WriteSetting(readSection, readKey, QStringLiteral("second")), QString());
        QCOMPARE(ReadSetting(writeSection, writeKey), QStringLiteral("second"));
        // One key is left, and it keeps the spelling of the first write although the second used
        // another.
        QCOMPARE(SettingKeys(writeSection), QStringList{writeKey});
    }

    void readsDefaultOnlyWhenAbsent()
    {
        QCOMPARE(ReadSetting("Options", "Tests", "0"), QStringLiteral("0"));
        // A stored empty value differs from an absent one, so the default "x" must not appear
        // below.
        QCOMPARE(WriteSetting("Options", "Login", QString()), QString());
        QCOMPARE(ReadSetting("Options", "Login", "x"), QString());
        // "Tests" the key of "Options" and "Tests" the section are unrelated
        QCOMPARE(WriteSetting("Tests", "Tests", "path"), QString());
        QCOMPARE(ReadSetting("Options", "Tests", "0"), QStringLiteral("0"));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // The rows hold characters that could be taken for structure in a text file, such as tabs,
        // brackets, line ends and backslashes.
        QTest::newRow("separators") << QStringLiteral("a\tb=c [d] ;e");
        QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree\r");
        QTest::newRow("backslashes") << QStringLiteral("C:\\Тесты\\n\\t.vlm\\");
        // A text of one character with the value 0, which is not the same as an empty text.
        QTest::newRow("nul") << QString(QChar(0));
        QTest::newRow("unicode") << QStringLiteral("Привет, 世界 ✓");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, text);
        // the same text as section, key and value
        QCOMPARE(WriteSetting(text, text, text), QString());
        // Written afterwards, so that a badly stored separator or line break in the first entry
        // would also show in its neighbour.
        QCOMPARE(WriteSetting("Other", "key", "after"), QString());
        SetSettingsFolder(QString()); // drops the cached copy
        SetSettingsFolder(m_dir->path());
        QCOMPARE(ReadSetting(text, text, "absent"), text);
        QCOMPARE(ReadSetting("Other", "key"), QStringLiteral("after"));
    }

    void transactionIsAllOrNothing()
    {
        QCOMPARE(WriteSetting("Options", "Tests", "1"), QString());
        // The callback makes two writes and then declines. Neither may reach the store, and the
        // reason comes back unchanged.
        const QString declined = ModifySettings([](SettingsTransaction &t) {
            t.write("List", "Test2", "Б");
            t.write("Options", "Tests", "2");
            return QStringLiteral("отказ");
        });
        QCOMPARE(declined, QStringLiteral("отказ"));
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("1"));
        QCOMPARE(ReadSetting("List", "Test2", "absent"), QStringLiteral("absent"));
        // The count goes from 1 to 1 + 1 = 2. Had the declined write of "2" been kept, the result
        // would be 3. The names are cased differently to show that reads inside a transaction
        // ignore case as well.
        QCOMPARE(ModifySettings([](SettingsTransaction &t) {
                     t.write("list", "test2", "Б");
                     t.write("Options", "Tests",
                             QString::number(t.read("OPTIONS", "TESTS").toInt() + 1));
                     return QString();
                 }),
                 QString());
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("2"));
        QCOMPARE(ReadSetting("List", "Test2"), QStringLiteral("Б"));
    }

    void seesWritesOfAnotherProcess()
    {
        QCOMPARE(WriteSetting("Options", "Time", "2"), QString());
        // Reading once here gives the store a chance to keep a copy in memory, which the worker's
        // writes then make out of date.
        QCOMPARE(ReadSetting("Options", "time"), QStringLiteral("2"));
        QVERIFY(startWorkers(1, 1));
        // A single worker making one round has the id w0 and the step 0. That gives the key "w0-0"
        // and raises the counter from 0 to 1.
        QCOMPARE(ReadSetting("Counter", "N"), QStringLiteral("1"));
        QCOMPARE(ReadSetting("worker", "w0-0"), QStringLiteral("значение 0"));
        QCOMPARE(ReadSetting("Options", "Time"), QStringLiteral("2"));
    }

    void concurrentProcessesLoseNothing()
    {
        const int workers = 4;
        const int writes = 40;
        QVERIFY(startWorkers(workers, writes));
        for (int w = 0; w < workers; ++w)
            for (int i = 0; i < writes; ++i)
                QCOMPARE(ReadSetting("Worker", QStringLiteral("w%1-%2").arg(w).arg(i)),
                         QStringLiteral("значение %1").arg(i));
        // Four workers with 40 rounds each make 160 keys, and the counter must also reach 160. One
        // lost update would leave either number short.
        QCOMPARE(SettingKeys("Worker").size(), workers * writes);
        QCOMPARE(SettingKeys("Shared").size(), 1);
        QCOMPARE(ReadSetting("Counter", "n"), QString::number(workers * writes));
        // Which worker wrote last is not determined, so only the first letter of its id is
        // checked.
        QVERIFY(ReadSetting("shared", "общий").startsWith(u'w'));
        QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath("settings.lock")));
    }

    void failedWriteIsReportedAndHarmsNothing()
    {
        // the folder cannot be created: a plain file is in its place
        const QString blocker = QDir(m_dir->path()).filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SetSettingsFolder(blocker + "/Velmora");
        QCOMPARE(WriteSetting("Options", "Time", "5"),
                 QStringLiteral("не удалось создать папку настроек «%1»")
                     .arg(QDir::toNativeSeparators(blocker + "/Velmora")));
        // The value refused above must not show up in a read, so the default is returned.
        QCOMPARE(ReadSetting("Options", "Time", "2"), QStringLiteral("2"));
    }

    void unreadableStoreIsNeverReplaced()
    {
        // Stores a valid value first, so there is something that could wrongly be kept or written
        // back after the file is exchanged.
        QCOMPARE(WriteSetting("Options", "Time", "3"), QString());
        // a folder where the file should be: it exists but cannot be read
        const QString path = SettingsFilePath();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        QCOMPARE(SettingsReadError(), QStringLiteral("это папка, а не файл"));
        // A write has to read the existing settings first, and it fails with the reason of that
        // read. Starting from an empty store instead would lose the other values.
        QCOMPARE(WriteSetting("Options", "Time", "4"), QStringLiteral("это папка, а не файл"));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir().rmdir(path));
        QCOMPARE(SettingsReadError(), QString()); // no file yet is no fault

        // a plain file where the folder should be
        const QString blocker = QDir(m_dir->path()).filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The settings file would now lie beneath a plain file. That is an error, unlike the file
        // that simply does not exist yet.
        SetSettingsFolder(blocker);
        QCOMPARE(SettingsReadError(), QStringLiteral("часть пути не является папкой"));
    }

    // A settings file that is not ours reads as unreadable, never as "no
    // settings": its values are neither taken as defaults nor overwritten.
    // A FIFO is refused without waiting for a writer.
    void foreignFileIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString notOurs = QStringLiteral("это не файл настроек Velmora");
        QTest::newRow("empty") << QByteArray() << notOurs;
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") << notOurs;
        // Lines that look like entries are not enough without the header line in front.
        QTest::newRow("garbage lines")
            << QByteArray("Options\tPass\t0\nOptions\tTime\t9\n") << notOurs;
        QTest::newRow("one long line") << QByteArray(200000, 'x') << notOurs;
        // The header text is there but the line was never ended, so it does not count as a header.
        QTest::newRow("header alone, no line end")
            << QByteArray("VelmoraSettings 1 abc") << notOurs;
        // The word is a signal to the test body to make a FIFO. It is never written as content.
        QTest::newRow("fifo") << QByteArray("fifo") << QStringLiteral("это не обычный файл");
    }
    void foreignFileIsUnreadable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Puts "1" under the key while the store is still good. The read further down must give
        // the default, so a remembered "1" would be noticed.
        QCOMPARE(WriteSetting("Options", "Pass", "1"), QString());
        const QString path = SettingsFilePath();
        QVERIFY(QFile::remove(path));
        if (content == "fifo") {
            // QSKIP leaves the function, so systems without FIFOs skip this row alone.
            if (!testsystem::hasFifos())
                QSKIP(testsystem::kNoFifos);
            QVERIFY(testsystem::makeFifo(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        QCOMPARE(SettingsReadError(), reason);
        QCOMPARE(ReadSetting("Options", "Pass", "default"), QStringLiteral("default"));
        QCOMPARE(WriteSetting("Options", "Time", "4"), reason);
        // The FIFO is not opened here, as opening one for reading would wait for a writer. For the
        // other rows the bytes must be exactly those written above, although a write was
        // attempted.
        if (content != "fifo") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // The administrator's system-wide file fixes teacher access over the
    // user's own values and over a user's file that is gone; other keys
    // stay the user's.
    void systemWideAccessWins()
    {
#ifdef Q_OS_WIN
        QSKIP("the system-wide settings of Windows are in its registry, not in a folder");
#endif
        QTemporaryDir system;
        QVERIFY(system.isValid());
        // Redirects the system-wide scope for the whole process. The file is removed at the end of
        // this test, so later tests find no system-wide values there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        QFile conf(system.filePath("Velmora.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // a hash written unquoted, commas and all, as an administrator would
        conf.write("[Options]\nPass=1\nPassword=$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\n");
        // The text must be on disk before the store looks for it.
        conf.close();
        QCOMPARE(SystemSettingsFile(), system.filePath("Velmora.conf"));

        // Writing a key that the administrator has fixed still succeeds. The value is stored but
        // hidden, and it comes to light at the end of the test.
        QCOMPARE(WriteSetting("Options", "Pass", "0"), QString());
        QCOMPARE(WriteSetting("Options", "Password", "ученик"), QString());
        QCOMPARE(WriteSetting("Options", "Time", "7"), QString());
        QCOMPARE(ReadSetting("options", "PASS", "0"), QStringLiteral("1"));
        // QSettings splits an unquoted value at its commas into a list, so the store has to put
        // the parts together again to return the full text.
        QCOMPARE(ReadSetting("Options", "Password"),
                 QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
        QCOMPARE(ReadSetting("Options", "Login", "none"), QStringLiteral("none"));
        QCOMPARE(ReadSetting("Options", "Time"), QStringLiteral("7"));
        // the user's settings emptied or pointed elsewhere
        QTemporaryDir elsewhere;
        SetSettingsFolder(elsewhere.path());
        QCOMPARE(ReadSetting("Options", "Pass", "0"), QStringLiteral("1"));
        SetSettingsFolder(m_dir->path());

        // With the system-wide file gone, the user's own "0" counts again at once, so its earlier
        // content must not be remembered.
        QVERIFY(conf.remove());
        QCOMPARE(ReadSetting("Options", "Pass", "0"), QStringLiteral("0"));
    }

    void fileAndFolderAreTheOwnersOnly()
    {
        // on Windows the profile folder's access list keeps them private
        if (!testsystem::hasPermissionBits())
            QSKIP(testsystem::kNoPermissionBits);
        // Neither of the two levels exists yet, so the folder checked below is one the store made
        // itself.
        const QString folder = QDir(m_dir->path()).filePath("config/Velmora");
        SetSettingsFolder(folder);
        QCOMPARE(WriteSetting("Options", "Password", "hash"), QString());
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // 0x7700 covers the read, write and execute bits of the owner and of the current user.
        // What is left after masking belongs to the group and to others, and must be empty.
        QCOMPARE(QFileInfo(folder).permissions() & ~QFileDevice::Permissions(0x7700),
                 QFileDevice::Permissions());
        // 0x6600 covers only reading and writing, so an execute bit on the file would fail here
        // too.
        QCOMPARE(QFile::permissions(SettingsFilePath()) & ~QFileDevice::Permissions(0x6600),
                 QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(SettingsFilePath()) & ownerOnly, ownerOnly);
        // a file made readable by others earlier is closed again on the next write
        QVERIFY(QFile::setPermissions(SettingsFilePath(), ownerOnly | QFileDevice::ReadOther));
        QCOMPARE(WriteSetting("Options", "Time", "4"), QString());
        QCOMPARE(QFile::permissions(SettingsFilePath()) & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
    }

    void emptyLockLeftByAKilledProcessIsTakenOver()
    {
        // a process killed between making its lock file and writing its id
        // into it leaves an empty "settings.lock" behind
        const QString lock = QDir(m_dir->path()).filePath("settings.lock");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The lock is made ten seconds old, so that it looks left behind and not like one that
        // another process is just creating. setFileTime() needs the file open, so closing comes
        // afterwards.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-10),
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(WriteSetting("Options", "Time", "7"), QString());
        QCOMPARE(ReadSetting("Options", "Time"), QStringLiteral("7"));
    }

private:
    // Runs this same executable once per worker and returns true only if each one ended normally
    // with code 0. All are started before the first wait, so that their writes overlap.
    bool startWorkers(int count, int writes)
    {
        QList<QProcess *> processes;
        for (int w = 0; w < count; ++w) {
            auto *p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Builds the job that runWorker() splits again. With 40 writes the second worker gets
            // "<folder>|w1|40".
            env.insert(kWorkerVar,
                       QStringLiteral("%1|w%2|%3").arg(m_dir->path()).arg(w).arg(writes));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            processes.append(p);
        }
        bool ok = true;
        for (QProcess *p : processes) {
            // "ok" stands last on purpose. Were it first, one failure would skip the waiting for
            // the remaining workers, and they would be deleted while still running.
            ok = p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit &&
                 p->exitCode() == 0 && ok;
            delete p;
        }
        return ok;
    }
};

// Written by hand instead of using the Qt Test macro, because the worker's part has to be decided
// before any test runs.
int main(int argc, char *argv[])
{
    // A worker returns from this branch and never reaches initTestCase(), so it relies wholly on
    // the folder named in its job.
    if (const char *job = std::getenv(kWorkerVar)) {
        QCoreApplication app(argc, argv);
        return runWorker(QString::fromLocal8Bit(job));
    }
    QCoreApplication app(argc, argv);
    tst_settings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
