/*
 * Turns the argument list into one Request and holds the texts for help and version. parse() uses
 * a parser of its own for each call and reports trouble through Action::Wrong instead of printing
 * or exiting. withoutPassword() stands apart from parsing and masks a connection string before it
 * is shown.
 */
#include "commandline.h"

#include "helpcommands.h"
#include "programfolder.h"
#include "settingsstore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace commandline {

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
        // No unknown name means another kind of mistake, such as a value given to an option that
        // takes none (--help=1); the parser's own text describes it.
        if (unknown.isEmpty()) {
            request.wrong = parser.errorText();
            return request;
        }
        // named as it was typed
        QString typed = QStringLiteral("--") + unknown.first();
        // The parser gives names without dashes, so the arguments are searched for the spelling
        // used: -platform=xcb is cut at the = and quoted as -platform. The search stops at --,
        // after which everything is a file.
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
    // One action per run: help wins over version, and version over folders.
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
    // Group 1 keeps what stands before the password: host=db password='a b' user=x becomes host=db
    // password=*** user=x. The closing quote is optional, so an unfinished quoted value is masked
    // as well.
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

} // namespace commandline
