// The command line: what is asked, the folders report, and the program's
// answers without any screen.
#include "results/foldersreport.h"
#include "shell/commandline.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using commandline::Action;

// The parser, the password blanking and the folders report are called directly in this process;
// the built program is also started as a child process to check its exit code and output. Qt Test
// runs a slot once for each row of the _data slot that shares its name, so a new case usually
// needs only a new row.
class tst_commandline : public QObject
{
    Q_OBJECT

private:
    // The program run as over ssh: no DISPLAY, no platform chosen.
    static QProcess *runProgram(const QStringList &arguments, const QString &home,
                                const QString &display = QString())
    {
        // The caller owns the returned process; programAnswersWithoutAScreen() holds it in a
        // unique_ptr.
        auto *p = new QProcess;
#ifdef Q_OS_WIN
        // Windows finds the program's DLLs through PATH and needs its own variables
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This environment is a full copy of the tester's, so the screen variables have to be
        // taken out by name.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
#else
        // Starts empty, so the child sees only what is inserted below, and a DISPLAY or
        // VELMORA_RESULTS_SERVER set on the tester's machine can't change its answers.
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
#endif
        env.insert("HOME", home);
        env.insert("LANG", "C.UTF-8");
        // With an empty display the variable stays unset instead of being set to nothing; the "no
        // DISPLAY" row depends on that.
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(VELMORA_PROGRAM), arguments);
        // Blocks for up to 20 seconds. The output stays buffered in the QProcess, so the caller
        // can still read both streams afterwards.
        p->waitForFinished(20000);
        return p;
    }

    // Lists the paths of all files and folders below the folder, hidden ones included. Comparing
    // two such lists shows what was created or removed, not what changed inside a file.
    static QStringList everything(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        // QDirIterator promises no order, so two listings are comparable only once sorted.
        found.sort();
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the QStandardPaths locations of this process to test folders, away from the user's
        // real ones. A child process doesn't inherit this, which is why runProgram() gives it a
        // HOME of its own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void parse_data()
    {
        // The action travels as an int, and parse() casts the parsed value the same way before
        // comparing. "wrong" holds the complete error text and is empty for accepted arguments.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("wrong");
        const int run = int(Action::Run);
        QTest::newRow("nothing") << QStringList{} << run << QStringList{} << "";
        QTest::newRow("files") << QStringList{"a.vlm", "б в.vlm"} << run
                               << QStringList{"a.vlm", "б в.vlm"} << "";
        QTest::newRow("--help") << QStringList{"--help"} << int(Action::Help) << QStringList{}
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help) << QStringList{} << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << int(Action::Version) << QStringList{} << "";
        QTest::newRow("-v") << QStringList{"-v"} << int(Action::Version) << QStringList{} << "";
        QTest::newRow("--folders")
            << QStringList{"--folders"} << int(Action::Folders) << QStringList{} << "";
        // Help is given second here and still wins, so the order of the options doesn't decide.
        QTest::newRow("help wins")
            << QStringList{"--folders", "--help"} << int(Action::Help) << QStringList{} << "";
        // After "--" everything is a file name, even text that is otherwise an option.
        QTest::newRow("a file named like an option")
            << QStringList{"--", "--help"} << run << QStringList{"--help"} << "";
        QTest::newRow("unknown long") << QStringList{"--bogus"} << int(Action::Wrong)
                                      << QStringList{} << "неизвестный параметр «--bogus»";
        // QGuiApplication would take -platform out of the arguments, but the parser sees them raw
        // and refuses it. Only the first unknown option is named, and "offscreen" isn't kept as a
        // file.
        QTest::newRow("Qt's own, before the application")
            << QStringList{"-platform", "offscreen"} << int(Action::Wrong) << QStringList{}
            << "неизвестный параметр «-platform»";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QStringList, files);
        QFETCH(QString, wrong);
        // The parser expects the program name first, as in argv, and must not count it as a file:
        // the "nothing" row yields an empty list.
        arguments.prepend("velmora");
        const commandline::Request request = commandline::parse(arguments);
        QCOMPARE(int(request.action), action);
        QCOMPARE(request.files, files);
        QCOMPARE(request.wrong, wrong);
    }

    void passwordsAreBlanked_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "host=db dbname=velmora user=room12"
                              << "host=db dbname=velmora user=room12";
        // A single word without "=" has nothing to blank and comes back unchanged.
        QTest::newRow("service") << "velmora"
                                 << "velmora";
        QTest::newRow("keyword") << "host=db password=секрет user=room12"
                                 << "host=db password=*** user=room12";
        // The keyword matches in any case, and the spaces around "=" are kept; only the value is
        // replaced.
        QTest::newRow("first, spaced, any case") << "PASSWORD = секрет host=db"
                                                 << "PASSWORD = *** host=db";
        // The C++ literal stands for 'a b\' c'. The escaped quote doesn't end the value, so
        // everything up to the last quote, quotes included, becomes ***.
        QTest::newRow("quoted with spaces") << "host=db password='a b\\' c' user=x"
                                            << "host=db password=*** user=x";
        QTest::newRow("uri") << "postgresql://room12:секрет@db/velmora"
                             << "postgresql://room12:***@db/velmora";
        QTest::newRow("uri parameter") << "postgresql://db/velmora?user=x&password=секрет"
                                       << "postgresql://db/velmora?user=x&password=***";
        // The keyword has to match as a whole word; "mypassword" keeps its value.
        QTest::newRow("a word that only ends so") << "host=db mypassword=x"
                                                  << "host=db mypassword=x";
    }
    void passwordsAreBlanked()
    {
        QFETCH(QString, connection);
        QFETCH(QString, shown);
        QCOMPARE(commandline::withoutPassword(connection), shown);
    }

    // The report names every place in use, blanks a password, and makes
    // nothing: no folder for new tests, no settings, no database.
    void foldersReportChangesNothing()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMP", QByteArray());
        qputenv("VELMORA_RESULTS_SERVER", "host=db password=секрет user=room12");
        // a program folder inside a build tree: new tests go to the user's documents
        const QString program = QDir(home.path()).filePath("build/velmora-app");
        QVERIFY(QDir().mkpath(program));
        // The empty CMakeCache.txt one level above the program folder is what makes this look like
        // a build tree. It must exist before the report is asked for.
        QVERIFY(
            QFile(QDir(home.path()).filePath("build/CMakeCache.txt")).open(QIODevice::WriteOnly));
        programfolder::setPath(program);
        SetSettingsFolder(QString());
        // Taken after the test has made its own files, so any later difference comes from the
        // report.
        const QStringList before = everything(home.path());

        QString report;
        // The return value sums up what is missing, here the help and the example tests because
        // the program folder is empty; the full text arrives through the pointer.
        QCOMPARE(foldersreport::report(&report), QStringLiteral("Нет: справка, примеры тестов."));
        QCOMPARE(everything(home.path()), before);
        const QStringList lines = report.split(u'\n', Qt::SkipEmptyParts);
        QStringList heads;
        // Cuts at the first colon only, so a path such as C:/x later in the line doesn't disturb
        // the heading.
        for (const QString &line : lines)
            heads.append(line.section(u':', 0, 0));
        // Compares the whole list, so a heading added, dropped or moved in the report has to be
        // changed here too.
        QCOMPARE(heads,
                 (QStringList{"Папка программы", "Справка", "Примеры тестов", "Новые тесты",
                              "Файл настроек", "Общие настройки компьютера", "База результатов",
                              "Результаты, ждущие записи", "Сервер результатов"}));
        QVERIFY2(report.contains(QDir::toNativeSeparators(programfolder::userTestsFolder())),
                 qPrintable(report));
        QVERIFY2(report.contains(QDir::toNativeSeparators(SettingsFilePath())), qPrintable(report));
        QVERIFY(report.contains(
            "host=db password=*** user=room12 (переменная VELMORA_RESULTS_SERVER)"));
        QVERIFY(!report.contains("секрет"));

        // The environment and the program folder belong to the whole process, so they are reset
        // for the tests that follow.
        qunsetenv("VELMORA_RESULTS_SERVER");
        qunsetenv("TMP");
        qputenv("HOME", oldHome);
        programfolder::setPath(QString());
    }

    // Over ssh there is no screen: --help, --version and --folders answer
    // all the same, and a start says in one line what is missing.
    void programAnswersWithoutAScreen_data()
    {
        // "out" and "err" are the beginnings of the expected streams; an empty one means that the
        // stream must stay empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{"--version"} << "" << 0 << "Velmora 1.0\n"
                                   << "";
        QTest::newRow("--help") << QStringList{"--help"} << "" << 0
                                << "Использование: velmora [параметры] [файл.vlm…]"
                                << "";
        QTest::newRow("--folders") << QStringList{"--folders"} << "" << 0 << "Папка программы: "
                                   << "";
        QTest::newRow("no DISPLAY") << QStringList{} << "" << 1 << ""
                                    << "Нет графического экрана: не задана переменная DISPLAY";
        QTest::newRow("no such X server") << QStringList{} << ":9876" << 1 << ""
                                          << "Нет графического экрана: X-сервер «:9876» не найден";
        // A display with a host part gets a different message from the local ":9876" above.
        QTest::newRow("remote X server away")
            << QStringList{} << "127.0.0.1:9876" << 1 << ""
            << "Нет графического экрана: не удалось подключиться к экрану";
    }
    void programAnswersWithoutAScreen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
#ifdef Q_OS_WIN
        if (arguments.isEmpty())
            QSKIP("Windows always has its desktop: no screen to miss");
#endif
        QTemporaryDir home;
        std::unique_ptr<QProcess> p(runProgram(arguments, home.path(), display));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // a Windows pipe takes its lines with \r\n
        const QString stdOut =
            QString::fromUtf8(p->readAllStandardOutput()).replace(QStringLiteral("\r\n"), "\n");
        const QString stdErr =
            QString::fromUtf8(p->readAllStandardError()).replace(QStringLiteral("\r\n"), "\n");
        // Shows the child's error output on failure, which tells more than two differing numbers.
        QVERIFY2(p->exitCode() == code, qPrintable(stdErr));
        // Every string starts with an empty one, so an empty expectation needs its own check or it
        // would accept any output.
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        if (err.isEmpty()) {
            QCOMPARE(stdErr, QString());
        } else {
            QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
            QCOMPARE(stdErr.count(u'\n'), 1); // one line
        }
        QCOMPARE(everything(home.path()), QStringList()); // nothing made
    }
};

// Creates a QCoreApplication only, so the test itself also runs without a screen. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
