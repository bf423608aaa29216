// Velmora's executable: the command line, the check for a screen, the
// application, Qt's Russian texts, and the main window with the files given
// on the command line.
#include "results/foldersreport.h"
#include "shell/commandline.h"
#include "shell/frmMain.h"
#include "shell/testpilot.h"
#include "system/platform.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// --help, --version and --folders need no screen; the rest is left to run.
// Returns the exit code when the program has answered, else -1.
int answer(const commandline::Request &request, int argc, char *argv[], bool haveApplication)
{
    switch (request.action) {
    case commandline::Action::Help:
        platform::printText(stdout, commandline::helpText());
        return EXIT_SUCCESS;
    case commandline::Action::Version:
        platform::printText(stdout, commandline::versionText());
        return EXIT_SUCCESS;
    case commandline::Action::Folders: {
        // the program's folder is found from the executable's
        std::unique_ptr<QCoreApplication> core;
        if (!haveApplication) {
            core = std::make_unique<QCoreApplication>(argc, argv);
        }
        QString report;
        const QString missing = foldersreport::report(&report);
        platform::printText(stdout, report);
        return missing.isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    case commandline::Action::Run:
    case commandline::Action::Wrong:
        break;
    }
    return -1;
}

void noScreen(const QString &what)
{
    platform::printText(stderr, QStringLiteral("Нет графического экрана: %1.\n").arg(what));
}

// While the application connects to the screen, Qt's messages wait here: a
// connection that fails ends in one line of ours instead of Qt's abort.
QtMessageHandler qtHandler = nullptr;
struct Held
{
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};
QList<Held> *held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        noScreen(
            QStringLiteral("не удалось подключиться к экрану (DISPLAY=%1, WAYLAND_DISPLAY=%2)")
                .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY")));
        std::_Exit(EXIT_FAILURE);
    }
    if (held) {
        held->append({type, context.file, context.line, context.function, context.category, text});
    }
}

} // namespace

int main(int argc, char *argv[])
{
    platform::prepareProcess();
    // the settings live under the application key "Velmora"
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (const int code = answer(commandline::parse(arguments), argc, argv, false); code >= 0) {
        return code;
    }
    if (const QString missing =
            platform::missingScreen(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        !missing.isEmpty()) {
        noScreen(missing);
        return EXIT_FAILURE;
    }

    QList<Held> messages;
    held = &messages;
    qtHandler = qInstallMessageHandler(holdMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    held = nullptr;
    for (const Held &m : messages) {
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category),
                          m.text);
    }

    // Qt's own options are gone now: what is left is ours
    const commandline::Request request = commandline::parse(app.arguments());
    if (const int code = answer(request, argc, argv, true); code >= 0) {
        return code;
    }
    if (request.action == commandline::Action::Wrong) {
        platform::printText(
            stderr, QStringLiteral("velmora: %1. Параметры: velmora --help\n").arg(request.wrong));
        return 2;
    }
    const QStringList files = request.files;

    QGuiApplication::setDesktopFileName(QStringLiteral("example.velmora.Velmora"));
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/velmora-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);

    // Qt's own Russian texts for standard buttons and dialogs: from Qt's
    // translations, or a copy in the program's own folder
    QTranslator qtTranslator;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath()}) {
        if (qtTranslator.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&qtTranslator);
            break;
        }
    }

    // the tests that kill a run drive it by this; nothing otherwise
    TestPilot *pilot = TestPilot::fromEnvironment(&app);
    frmMain window;
    if (pilot) {
        pilot->setWindow(&window);
    }
    QObject::connect(&window, &frmMain::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    // files handed over at start (a double click): once the window is up
    QTimer::singleShot(0, &window, [&window, files] {
        for (const QString &file : files) {
            window.openTestFile(file);
        }
    });
    return app.exec();
}
