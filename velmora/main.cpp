// Velmora's executable: the application, Qt's Russian texts, and the main window
// with the files given on the command line.
#include "shell/commandline.h"
#include "shell/frmMain.h"
#include "shell/testpilot.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // the settings live under the application key "Velmora"
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.velmora.Velmora"));
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/velmora-%1.png").arg(size));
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

    const QStringList files = commandline::parse(app);

    // the tests that kill a run drive it by this; nothing otherwise
    TestPilot *pilot = TestPilot::fromEnvironment(&app);
    frmMain window;
    if (pilot)
        pilot->setWindow(&window);
    QObject::connect(&window, &frmMain::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    // files handed over at start (a double click): once the window is up
    QTimer::singleShot(0, &window, [&window, files] {
        for (const QString &file : files)
            window.openTestFile(file);
    });
    return app.exec();
}
