#include "commandline.h"

#include "helpcommands.h"
#include "programfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace commandline {

QStringList parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora - программа для создания и проведения тестов"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folders(QStringLiteral("folders"),
                                     QStringLiteral("Показать, где программа берёт свои файлы."));
    parser.addOption(folders);
    parser.addPositionalArgument(QStringLiteral("файл.vlm"),
                                 QStringLiteral("Тест, который добавить в список и выбрать."),
                                 QStringLiteral("[файл.vlm…]"));
    parser.process(app);
    if (parser.isSet(folders)) {
        QString report;
        const QString missing = foldersReport(&report);
        std::fputs(report.toLocal8Bit().constData(), stdout);
        std::exit(missing.isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    return parser.positionalArguments();
}

QString foldersReport(QString *report)
{
    const QString help = helpcommands::helpFilePath();
    const bool helpThere = QFileInfo(help).isFile();
    const QStringList samples =
        QDir(programfolder::path()).entryList({QStringLiteral("*.vlm")}, QDir::Files);
    *report =
        QStringLiteral("Папка программы: %1\n").arg(programfolder::path()) +
        QStringLiteral("Справка: %1 (%2)\n")
            .arg(help, helpThere ? QStringLiteral("есть") : QStringLiteral("нет")) +
        QStringLiteral("Примеры тестов: %1\n")
            .arg(samples.isEmpty() ? QStringLiteral("нет") : samples.join(QStringLiteral(", "))) +
        QStringLiteral("Новые тесты: %1\n").arg(programfolder::testsFolder());
    QStringList missing;
    if (!helpThere)
        missing << QStringLiteral("справка");
    if (samples.isEmpty())
        missing << QStringLiteral("примеры тестов");
    return missing.isEmpty() ? QString()
                             : QStringLiteral("Нет: %1.").arg(missing.join(QStringLiteral(", ")));
}

} // namespace commandline
