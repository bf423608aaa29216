// The program's folder and the folder where new tests start.
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "testsystem.h"

// Where the program's folder is and where new tests start, for the three
// ways the program lies on disk: a build tree, an installed tree, a copy of
// its own.
class tst_programfolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString make(const QString &relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString folder(const QString &relative) const
    {
        return QDir::cleanPath(m_root.filePath(relative));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // the documents folder follows HOME when no user-dirs file says otherwise
        qputenv("HOME", m_root.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath("home/.config").toUtf8());
        make("build/CMakeCache.txt");
        make("build/velmora-app/help.chm");
        make("usr/share/velmora/help.chm");
        QDir().mkpath(folder("usr/bin"));
        make("copy/help.chm");
    }

    void folders_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("tests"); // empty: the user's folder
        QTest::newRow("build tree") << "build/velmora-app"
                                    << "build/velmora-app"
                                    << "";
        QTest::newRow("installed") << "usr/bin"
                                   << "usr/share/velmora"
                                   << "";
        QTest::newRow("own copy") << "copy"
                                  << "copy"
                                  << "copy";
    }
    void folders()
    {
        QFETCH(QString, exe);
        QFETCH(QString, program);
        QFETCH(QString, tests);
        QCOMPARE(programfolder::pathFor(folder(exe)), folder(program));
#ifdef Q_OS_WIN
        // Windows keeps the documents folder in the user's profile, whatever HOME says
        const QString user =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath("Тесты Velmora");
#else
        const QString user = folder("home/Documents/Тесты Velmora");
#endif
        QCOMPARE(programfolder::userTestsFolder(), user);
        QCOMPARE(programfolder::testsFolderFor(folder(exe)),
                 tests.isEmpty() ? user : folder(tests));
        if (tests.isEmpty())
            QVERIFY(QFileInfo(user).isDir()); // ready for the save dialog
    }

    void readOnlyCopyStartsInTheUsersFolder()
    {
        if (testsystem::isRoot())
            QSKIP("root may write into any folder");
        if (!testsystem::hasPermissionBits())
            QSKIP(testsystem::kNoPermissionBits);
        const QString copy = folder("readonly");
        make("readonly/help.chm");
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QCOMPARE(programfolder::testsFolderFor(copy), programfolder::userTestsFolder());
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(tst_programfolder)
#include "tst_programfolder.moc"
