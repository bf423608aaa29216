// The launcher's watched opening, with a stand-in for the desktop's opener:
// an opener that fails at once is told, one that runs on or succeeds is not.
#include "shell/launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_launcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void watchedOpening_data()
    {
        QTest::addColumn<QByteArray>("opener"); // the body of the stand-in xdg-open
        QTest::addColumn<bool>("failed");
        QTest::newRow("viewer cannot start") << QByteArray("echo broken >&2; exit 3") << true;
        QTest::newRow("handed to the desktop") << QByteArray("exit 0") << false;
        QTest::newRow("viewer runs on") << QByteArray("exec sleep 5") << false;
    }
    void watchedOpening()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, failed);
#ifdef Q_OS_WIN
        QSKIP("Windows' shell opens a file and tells nothing back: there is no opener to watch");
#endif
        QTemporaryDir bin;
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // it leaves a mark first, so that the test knows it ran
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n" + opener + "\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

        // a watch long enough for a busy machine; what is told may come after this row
        auto told = std::make_shared<int>(0);
        const QString refused = Launcher::openUrlWatched(
            QUrl::fromLocalFile("/nowhere/help.chm"), 20000, [told](const QString &) { ++*told; });
        qputenv("PATH", path);
        QCOMPARE(refused, QString());
        QCOMPARE(*told, 0); // told later, on this thread: the opening does not wait
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bin.filePath("ran")), 20000);
        if (failed) {
            QTRY_COMPARE_WITH_TIMEOUT(*told, 1, 20000);
        } else {
            QTest::qWait(300); // an exit status of 0 is read and told to nobody
            QCOMPARE(*told, 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_launcher)
#include "tst_launcher.moc"
