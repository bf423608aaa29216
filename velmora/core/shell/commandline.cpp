#include "commandline.h"

#include "helpcommands.h"
#include "programfolder.h"
#include "results/resultsdb.h"
#include "results/resultspending.h"
#include "results/resultsserver.h"
#include "settingsstore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace commandline {

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString there(bool yes)
{
    return yes ? QStringLiteral("есть") : QStringLiteral("нет");
}
} // namespace

Request parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption folders(QStringLiteral("folders"), QString());
    parser.addOptions({help, version, folders});
    // "-platform" is one option (Qt's), not -p -l -a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Request request;
    if (!parser.parse(arguments)) {
        request.action = Action::Wrong;
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            request.wrong = parser.errorText();
            return request;
        }
        // named as it was typed
        QString typed = QStringLiteral("--") + unknown.first();
        for (const QString &argument : arguments.mid(1)) {
            if (argument == QStringLiteral("--")) {
                break;
            }
            const QString name = argument.section(u'=', 0, 0);
            if (name == u'-' + unknown.first() || name == QStringLiteral("--") + unknown.first()) {
                typed = name;
                break;
            }
        }
        request.wrong = QStringLiteral("неизвестный параметр «%1»").arg(typed);
        return request;
    }
    if (parser.isSet(help)) {
        request.action = Action::Help;
    } else if (parser.isSet(version)) {
        request.action = Action::Version;
    } else if (parser.isSet(folders)) {
        request.action = Action::Folders;
    }
    request.files = parser.positionalArguments();
    return request;
}

QString helpText()
{
    return QStringLiteral(
        "Использование: velmora [параметры] [файл.vlm…]\n"
        "Velmora - программа для создания и проведения тестов.\n"
        "\n"
        "Параметры:\n"
        "  -h, --help     показать эту справку\n"
        "  -v, --version  показать версию программы\n"
        "  --folders      показать, где программа берёт свои файлы и хранит настройки\n"
        "                 и результаты (ничего не меняя)\n"
        "\n"
        "Аргументы:\n"
        "  файл.vlm       тест, который добавить в список и выбрать\n");
}

QString versionText()
{
    return QStringLiteral("Velmora 1.0\n");
}

QString withoutPassword(const QString &connection)
{
    QString shown = connection;
    // password=… and password='…', and the password of a URI
    static const QRegularExpression keyword(
        QStringLiteral("((?:^|\\s)password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression query(QStringLiteral("([?&]password=)[^&]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uri(QStringLiteral("(://[^/@:]*:)[^/@]*@"));
    shown.replace(keyword, QStringLiteral("\\1***"));
    shown.replace(query, QStringLiteral("\\1***"));
    shown.replace(uri, QStringLiteral("\\1***@"));
    return shown;
}

QString foldersReport(QString *report)
{
    const QString program = programfolder::path();
    const QString help = helpcommands::helpFilePath();
    const bool helpThere = QFileInfo(help).isFile();
    const QStringList samples = QDir(program).entryList({QStringLiteral("*.vlm")}, QDir::Files);

    const QString settings = SettingsFilePath();
    QString settingsState = there(QFileInfo::exists(settings));
    if (const QString unreadable = SettingsReadError(); !unreadable.isEmpty()) {
        settingsState = QStringLiteral("не читается: ") + unreadable;
    }
    const QString system = SystemSettingsFile();
    QString systemState = there(QFileInfo::exists(system));
    QString fixed;
    if (SystemSetting(QStringLiteral("Options"), QStringLiteral("Pass"), &fixed) ||
        SystemSetting(QStringLiteral("Options"), QStringLiteral("Password"), &fixed)) {
        systemState += QStringLiteral(", доступ учителя задан в нём");
    }

    const ResultsServerSetting server = ResultsServer::setting();
    QString serverLine;
    switch (server.origin) {
    case ResultsServerSetting::Origin::None:
        serverLine = QStringLiteral("не задан (результаты хранятся в базе результатов)");
        break;
    case ResultsServerSetting::Origin::Environment:
        serverLine = QStringLiteral("%1 (переменная %2)")
                         .arg(withoutPassword(server.connection),
                              QString::fromLatin1(ResultsServer::environmentVariable()));
        break;
    case ResultsServerSetting::Origin::User:
        serverLine =
            QStringLiteral("%1 (настройка учителя)").arg(withoutPassword(server.connection));
        break;
    case ResultsServerSetting::Origin::System:
        serverLine =
            QStringLiteral("%1 (файл %2)").arg(withoutPassword(server.connection), native(system));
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

} // namespace commandline
