// The program's command line: the options that only answer work with no
// screen at all and change nothing on disk; without a usable screen the
// program says so in one line instead of aborting.
#include <QDir>
#include <QDirIterator>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
// The defaults describe a failed run: run() hands them back untouched when the program does not
// finish, so a compare with NormalExit fails instead of passing on empty output.
struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Lists every file and folder under a folder, to see that nothing changed.
QStringList everything(const QString &folder)
{
    QStringList all;
    // Hidden entries are included so that a dot folder such as .config made in the home shows up
    // too. The list holds paths only, not sizes or contents.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    // QDirIterator promises no order, so two listings of the same tree compare equal only once
    // sorted.
    all.sort();
    return all;
}
} // namespace

// Each test starts the real program as a child process through run() and judges its exit status
// and its two output streams. All runs share m_home, so whatever one run left there would be seen
// by the next.
class tst_CommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // The program with a home and a start folder of its own and no screen
    // but what `screen` names.
    Run run(const QStringList &arguments, const QStringList &screen)
    {
        // The environment starts as a copy of the tester's, so that search paths the program may
        // need stay. The variables that could lead it to a real screen or to the tester's own
        // folders are then taken out.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            env.remove(QLatin1String(name));
        env.insert("HOME", m_home.path());
        // A relative WAYLAND_DISPLAY name is looked up in this folder, so "wayland-5" means a
        // socket of that name inside m_home.
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        // This must follow the removals above, or they would undo it. Only the first '=' splits
        // the pair: "DISPLAY=:97" gives DISPLAY and ":97", and a further '=' would stay in the
        // value.
        for (const QString &pair : screen)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_home.path());
        process.start(QStringLiteral(GRELFIN_PROGRAM), arguments);
        Run result;
        // False also when the program could not be started. After a kill the second wait lets the
        // process end before its QProcess is destroyed.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

private slots:
    void answersWithoutAScreen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::newRow("version") << QStringList{"--version"} << "1.0";
        QTest::newRow("help") << QStringList{"--help"} << "--folders";
        QTest::newRow("help in Russian") << QStringList{"--help"} << "Параметры:";
        QTest::newRow("folders") << QStringList{"--folders"} << "Начальная папка: ";
    }
    // Only --folders may end with a code other than 0, and then the error text must begin with
    // "Нет: ". Its answer is still expected on the standard output.
    void answersWithoutAScreen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        const QStringList before = everything(m_home.path());
        const Run result = run(arguments, {});
        QCOMPARE(result.status, QProcess::NormalExit);
        QVERIFY2(result.exitCode == 0 || arguments.first() == "--folders", qPrintable(result.err));
        QVERIFY2(result.out.contains(answer), qPrintable(result.out + result.err));
        QVERIFY2(!result.out.contains("Displays"), qPrintable(result.out)); // Qt's English texts
        if (result.exitCode != 0) // an incomplete start folder, and what it lacks
            QVERIFY2(result.err.startsWith("Нет: "), qPrintable(result.err));
        QCOMPARE(everything(m_home.path()), before); // nothing made on disk
    }

    void noScreenIsOneLine_data()
    {
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<QString>("names");
        QTest::newRow("nothing set") << QStringList() << "DISPLAY";
        QTest::newRow("wrong DISPLAY") << QStringList{"DISPLAY=:97"} << ":97";
        // Names under .invalid are reserved and never resolve, so this row cannot reach a real X
        // server.
        QTest::newRow("X asked, none there")
            << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=nohost.invalid:0"} << "nohost.invalid:0";
        QTest::newRow("Wayland session that does not answer")
            << QStringList{"WAYLAND_DISPLAY=wayland-97"} << "wayland-97";
    }
    void noScreenIsOneLine()
    {
        QFETCH(QStringList, screen);
        QFETCH(QString, names);
        const Run result = run({}, screen);
        // An abort inside Qt for want of a platform plugin would count as CrashExit. NormalExit
        // with code 1 shows that the program itself chose to stop.
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("Нет графического экрана: "), qPrintable(result.err));
        QVERIFY2(result.err.contains(names), qPrintable(result.err));
        // Exactly one line end: the message is finished with one, and no warning of Qt's stands
        // beside it.
        QCOMPARE(result.err.count('\n'), 1);
    }

    // a Wayland session that answers, but Qt cannot talk to it
    void waylandWithoutQtsModuleIsNamed()
    {
        const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
        if (!platforms.entryList({"*qwayland*"}).isEmpty())
            QSKIP("Qt's Wayland module is installed here");
#ifdef Q_OS_WIN
        QSKIP("Windows has no Wayland session");
#else
        const QByteArray path = QFile::encodeName(QDir(m_home.path()).filePath("wayland-5"));
        const int session = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The address is zeroed and at most size - 1 bytes are copied, so sun_path always ends in
        // a zero byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        QCOMPARE(::bind(session, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        // Nobody calls accept: once the socket listens, the system itself completes connections up
        // to the backlog, so the program's connect succeeds.
        QCOMPARE(::listen(session, 4), 0);
        // run() blocks until the program ends, so the socket stays open for the whole run. It is
        // closed and unlinked before the checks, because a failing check leaves the function at
        // once and bind's file would remain in m_home.
        const Run result = run({}, {"WAYLAND_DISPLAY=wayland-5"});
        ::close(session);
        ::unlink(path.constData());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("Нет графического экрана: "), qPrintable(result.err));
        QVERIFY2(result.err.contains("qt6-wayland"), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
#endif
    }
};

// The test process has no GUI application of its own, so it needs no screen either.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
