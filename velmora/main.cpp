#include "frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // the settings live under the application key "Velmora"
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));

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

    frmMain window;
    QObject::connect(&window, &frmMain::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
