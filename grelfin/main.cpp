// Grelfin's executable: the application, the start folder, the command line
// (a table to load, --folders) and the main window.
#include "Form1.h"
#include "appinfo.h"
#include "fileopen.h"
#include "prompt.h"
#include "startfiles.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {
// Where the program takes its files from, one line each, in *report; "" or
// what is missing.
[[nodiscard]] QString foldersReport(const QString &startFolder, const QString &data,
                                    QString *report)
{
    const QDir start(startFolder);
    QStringList missing;
    *report = QStringLiteral("Начальная папка: %1\n").arg(startFolder);
    *report +=
        QStringLiteral("Установленные файлы: %1\n")
            .arg(data.isEmpty() ? QStringLiteral("нет, программа работает из папки сборки") : data);
    for (const QString &name : grelfin::startfiles::requiredFiles()) {
        const bool there = start.exists(name);
        if (!there) {
            missing << name;
        }
        *report += QStringLiteral("%1: %2\n")
                       .arg(name, there ? QStringLiteral("есть") : QStringLiteral("нет"));
    }
    const QStringList tables = QDir(start.filePath(QStringLiteral("pict")))
                                   .entryList({QStringLiteral("*.kpt")}, QDir::Files);
    *report += QStringLiteral("pict: %1\n")
                   .arg(tables.isEmpty() ? QStringLiteral("нет рисунков")
                                         : tables.join(QStringLiteral(", ")));
    if (tables.isEmpty()) {
        missing << QStringLiteral("рисунки в pict");
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("Нет: %1.").arg(missing.join(QStringLiteral(", ")));
}
} // namespace

namespace {
void describe(QCommandLineParser &parser, const QCommandLineOption &folders)
{
    parser.setApplicationDescription(QStringLiteral("Grelfin - рисуем по координатам"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(folders);
    parser.addPositionalArgument(QStringLiteral("файл.kpt"),
                                 QStringLiteral("Таблица точек, которую загрузить."),
                                 QStringLiteral("[файл.kpt]"));
}

void nameApplication()
{
    QCoreApplication::setApplicationName(grelfin::applicationTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
}
} // namespace

int main(int argc, char *argv[])
{
    // the options that only answer run without any window or screen, so an
    // administrator can ask them over ssh
    const QCommandLineOption folders(QStringLiteral("folders"),
                                     QStringLiteral("Показать, где программа берёт свои файлы."));
    QCommandLineParser parser;
    describe(parser, folders);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const bool parsed = parser.parse(arguments);
    if (!parsed || parser.isSet(QStringLiteral("help")) ||
        parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version")) ||
        parser.isSet(folders)) {
        nameApplication();
        QCoreApplication core(argc, argv);
        // the parser's own texts ("Usage:", "Options:") in Russian too
        QTranslator parserTexts;
        if (parserTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&parserTexts);
        }
        QCommandLineParser answering; // described again, now with the texts translated
        describe(answering, folders);
        answering.process(core); // answers help, version and a wrong option, and ends
        const QString data =
            grelfin::startfiles::installedDataFolder(QCoreApplication::applicationDirPath());
        const QString startFolder =
            data.isEmpty() ? QDir::currentPath() : grelfin::startfiles::userStartFolder();
        QString report;
        const QString missing = foldersReport(startFolder, data, &report);
        std::fputs(report.toLocal8Bit().constData(), stdout);
        if (!missing.isEmpty()) {
            // the status alone would leave the administrator guessing why
            std::fputs((missing + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        }
        return missing.isEmpty() ? 0 : 1;
    }
    if (const QString missing = grelfin::missingScreen(); !missing.isEmpty()) {
        std::fputs(
            QStringLiteral("Нет графического экрана: %1.\n").arg(missing).toLocal8Bit().constData(),
            stderr);
        return 1;
    }

    QApplication app(argc, argv);
    nameApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("example.grelfin.Grelfin"));
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/grelfin-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);

    // Qt's own Russian texts for the standard buttons and dialogs
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    // a table given on the command line, as a double click on it hands it over
    QString table;
    if (!parser.positionalArguments().isEmpty()) {
        table = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    }

    // Installed, the start folder is the user's own, filled from the
    // installed data; from a build tree it is the current folder.
    const QString data =
        grelfin::startfiles::installedDataFolder(QCoreApplication::applicationDirPath());
    QString startProblem;
    QString startFolder = QDir::currentPath();
    if (!data.isEmpty()) {
        const QString own = grelfin::startfiles::userStartFolder();
        startFolder = own;
        startProblem = grelfin::startfiles::fill(data, own);
        QDir::setCurrent(own);
    }

    Form1 form;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    QTimer::singleShot(0, &form, [&form, startProblem, table] {
        if (!startProblem.isEmpty()) {
            grelfin::Prompt::error(&form, startProblem);
        }
        if (!table.isEmpty()) {
            form.LoadTableFile(table);
        }
    });
    return app.exec();
}
