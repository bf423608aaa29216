/*
 * Builds a readable summary of where the program keeps its files and settings and where results
 * go. The text always goes to the output parameter, while the return value names only missing help
 * or sample tests. Other absent files are shown in the text and do not count as a problem.
 */
#include "foldersreport.h"

#include "resultsdb.h"
#include "resultspending.h"
#include "resultsserver.h"
#include "shell/commandline.h"
#include "shell/helpcommands.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace foldersreport {

namespace {
// For display only; the checks below use the paths as they came.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString there(bool yes)
{
    return yes ? QStringLiteral("есть") : QStringLiteral("нет");
}
} // namespace

QString report(QString *report)
{
    const QString program = programfolder::path();
    const QString help = helpcommands::helpFilePath();
    const bool helpThere = QFileInfo(help).isFile();
    // Bare names of files lying directly in the program folder; subfolders are not searched.
    const QStringList samples = QDir(program).entryList({QStringLiteral("*.vlm")}, QDir::Files);

    const QString settings = SettingsFilePath();
    QString settingsState = there(QFileInfo::exists(settings));
    // A file can exist and still not be readable, so a read error replaces the plain "есть" or
    // "нет".
    if (const QString unreadable = SettingsReadError(); !unreadable.isEmpty()) {
        settingsState = QStringLiteral("не читается: ") + unreadable;
    }
    const QString system = SystemSettingsFile();
    QString systemState = there(QFileInfo::exists(system));
    QString fixed;
    // Either key is enough, and the second is asked for only when the first call gives false. The
    // value in fixed is not put in the report.
    if (SystemSetting(QStringLiteral("Options"), QStringLiteral("Pass"), &fixed) ||
        SystemSetting(QStringLiteral("Options"), QStringLiteral("Password"), &fixed)) {
        systemState += QStringLiteral(", доступ учителя задан в нём");
    }

    const ResultsServerSetting server = ResultsServer::setting();
    QString serverLine;
    // Each line also says where the connection was set, so the reader knows which place to change.
    // Wherever the connection is printed it goes through withoutPassword first, and a new branch
    // must do the same, as the report is plain text.
    switch (server.origin) {
    case ResultsServerSetting::Origin::None:
        serverLine = QStringLiteral("не задан (результаты хранятся в базе результатов)");
        break;
    case ResultsServerSetting::Origin::Environment:
        serverLine = QStringLiteral("%1 (переменная %2)")
                         .arg(commandline::withoutPassword(server.connection),
                              QString::fromLatin1(ResultsServer::environmentVariable()));
        break;
    case ResultsServerSetting::Origin::User:
        serverLine = QStringLiteral("%1 (настройка учителя)")
                         .arg(commandline::withoutPassword(server.connection));
        break;
    case ResultsServerSetting::Origin::System:
        serverLine = QStringLiteral("%1 (файл %2)")
                         .arg(commandline::withoutPassword(server.connection), native(system));
        break;
    }
    const PendingResults pending;

    *report =
        QStringLiteral("Папка программы: %1\n").arg(native(program)) +
        QStringLiteral("Справка: %1 (%2)\n").arg(native(help), there(helpThere)) +
        QStringLiteral("Примеры тестов: %1\n")
            .arg(samples.isEmpty() ? QStringLiteral("нет") : samples.join(QStringLiteral(", "))) +
        QStringLiteral("Новые тесты: %1\n").arg(native(programfolder::testsFolder(false))) +
        QStringLiteral("Файл настроек: %1 (%2)\n").arg(native(settings), settingsState) +
        QStringLiteral("Общие настройки компьютера: %1 (%2)\n").arg(native(system), systemState) +
        QStringLiteral("База результатов: %1\n")
            .arg(native(
                QDir(ResultsDatabase::databaseFolder()).filePath(ResultsDatabase::fileName()))) +
        QStringLiteral("Результаты, ждущие записи: %1 (%2)\n")
            .arg(native(pending.folder()), QString::number(pending.count())) +
        QStringLiteral("Сервер результатов: %1\n").arg(serverLine);
    // The report is complete by now, so a caller can show it even when something is missing. With
    // help present and no samples the result is "Нет: примеры тестов."; with both absent it is
    // "Нет: справка, примеры тестов."
    QStringList missing;
    if (!helpThere) {
        missing << QStringLiteral("справка");
    }
    if (samples.isEmpty()) {
        missing << QStringLiteral("примеры тестов");
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("Нет: %1.").arg(missing.join(QStringLiteral(", ")));
}

} // namespace foldersreport
