// What differs between systems: opening outside files without blocking, and
// telling that there is no screen before any window is tried.
#include "system/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "testsystem.h"

// Checks what platform::openRegularFile says about different kinds of path, and what
// platform::missingScreen says for different environment variables and plugin folders. Both tests
// run from tables in which an empty expected text means that nothing is wrong. The second test
// changes the environment of the whole process, so four variables are saved before the first test
// and put back after the last. Paths for the first test lie in one temporary folder that goes away
// with the object.
class tst_platform : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, QByteArray> m_saved;

    void setEnv(const char *name, const QString &value)
    {
        // An empty value removes the variable, so "" in a table row means "not set". Restoring
        // takes the same way: a variable that was set but empty comes back unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QT_PLUGIN_PATH"})
            m_saved.insert(name, qgetenv(name));
    }
    void cleanupTestCase()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            setEnv(it.key().constData(), QString::fromUtf8(it.value()));
    }

    void openRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular file") << "file"
                                      << "";
        // No branch of the test creates anything for this kind, so the path "open-missing" does
        // not exist.
        QTest::newRow("missing") << "missing"
                                 << "файл или папка не найдены";
        QTest::newRow("folder") << "folder"
                                << "это папка, а не файл";
        // A plain blocking open of a FIFO for reading waits until someone opens it for writing.
        // Nobody does here, so such an open would hang the test instead of giving the reason.
        QTest::newRow("FIFO without a writer") << "fifo"
                                               << "это не обычный файл";
        QTest::newRow("empty path") << "empty"
                                    << "файл или папка не найдены";
    }
    void openRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = m_dir.filePath("open-" + kind);
        if (kind == "file") {
            // The file object ends with this branch, which closes it and writes out "abc" before
            // the path is opened again below.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "fifo") {
            if (!testsystem::hasFifos())
                QSKIP(testsystem::kNoFifos);
            QVERIFY(testsystem::makeFifo(path));
        } else if (kind == "empty") {
            path.clear();
        }
        QFile file;
        QCOMPARE(platform::openRegularFile(file, path), reason);
        // The answer and the state of the file must agree: open exactly when the reason is empty.
        QCOMPARE(file.isOpen(), reason.isEmpty());
        if (file.isOpen())
            QCOMPARE(file.readAll(), QByteArray("abc"));
    }

    void missingScreen_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("waylandModule");
        QTest::addColumn<QString>("missing"); // the start of the answer
        QTest::newRow("platform chosen") << "offscreen"
                                         << ""
                                         << "" << false << "";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << "" << false << "не задана переменная DISPLAY";
        QTest::newRow("no such X server") << ""
                                          << ":9876"
                                          << "" << false << "X-сервер «:9876» не найден";
        QTest::newRow("screen of an X server away") << ""
                                                    << "unix:9876.0"
                                                    << "" << false << "X-сервер «unix:9876.0»";
        // A host name before the colon makes the display remote, and the expected answer is empty
        // although no such server is there. The "unix:" row above names a local one and gets a
        // message.
        QTest::newRow("remote X server, left to Qt") << ""
                                                     << "school-pc:10.0"
                                                     << "" << false << "";
        QTest::newRow("Wayland without Qt's module")
            << ""
            << ""
            << "wayland-0" << false << "сеанс Wayland без X-сервера, а модуль Qt для Wayland";
        QTest::newRow("Wayland with Qt's module") << ""
                                                  << ""
                                                  << "wayland-0" << true << "";
        QTest::newRow("X away, Wayland with the module") << ""
                                                         << ":9876"
                                                         << "wayland-0" << true << "";
    }
    void missingScreen()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows always has its desktop");
#endif
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, waylandModule);
        QFETCH(QString, missing);
        // Each row sets or clears all four variables, so neither the previous row nor the desktop
        // session running the tests can change the answer.
        setEnv("QT_QPA_PLATFORM", platform);
        setEnv("DISPLAY", display);
        setEnv("WAYLAND_DISPLAY", wayland);
        // Cleared so that a Wayland plugin installed on this machine is not found by this way; the
        // folder made below is then the one that counts.
        setEnv("QT_PLUGIN_PATH", QString());
        QTemporaryDir plugins;
        QVERIFY(QDir(plugins.path()).mkdir("platforms"));
        // Opening for writing creates an empty file, and its name alone has to pass for the
        // module. In the other rows the platforms folder stays empty.
        if (waylandModule)
            QVERIFY(QFile(plugins.filePath("platforms/libqwayland-generic.so"))
                        .open(QIODevice::WriteOnly));
        const QString answer = platform::missingScreen(plugins.path());
        // Every text starts with an empty one, so startsWith would accept any message here; an
        // expected empty answer needs the exact comparison.
        if (missing.isEmpty())
            QCOMPARE(answer, QString());
        else
            QVERIFY2(answer.startsWith(missing), qPrintable(answer));
    }
};

// The guiless main creates a QCoreApplication, so the test itself runs without a screen.
QTEST_GUILESS_MAIN(tst_platform)
#include "tst_platform.moc"
