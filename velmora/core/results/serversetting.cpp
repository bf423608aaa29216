// The server setting's part of ResultsServer: where the connection comes
// from and how it is checked before use.
#include "resultsserver.h"

#include "serverline.h"
#include "shell/settingsstore.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace {

const QString kSection = QStringLiteral("Options");
const QString kKey = QStringLiteral("ResultsServer");

} // namespace

QString ResultsServer::systemSettingsFile()
{
    return QSettings(QSettings::SystemScope, QStringLiteral("Velmora")).fileName();
}

ResultsServerSetting ResultsServer::setting()
{
    // every origin is checked alike: a password found in any is never used
    const auto checked = [](const QString &text, ResultsServerSetting::Origin origin) {
        return ResultsServerSetting{text, origin, checkSetting(text)};
    };
    const QString env = qEnvironmentVariable(environmentVariable()).trimmed();
    if (!env.isEmpty()) {
        return checked(env, ResultsServerSetting::Origin::Environment);
    }
    const QString user = ReadSetting(kSection, kKey).trimmed();
    if (!user.isEmpty()) {
        return checked(user, ResultsServerSetting::Origin::User);
    }
    const QString system = QSettings(QSettings::SystemScope, QStringLiteral("Velmora"))
                               .value(QStringLiteral("Results/Server"))
                               .toString()
                               .trimmed();
    if (!system.isEmpty()) {
        return checked(system, ResultsServerSetting::Origin::System);
    }
    return {};
}

namespace {

bool isUri(const QString &s)
{
    return s.startsWith(QLatin1String("postgresql://")) ||
           s.startsWith(QLatin1String("postgres://"));
}

} // namespace

QString ResultsServer::connectionString(const QString &setting)
{
    QString s = setting.trimmed();
    const bool uri = isUri(s);
    if (!s.isEmpty() && !uri && !s.contains(u'=')) {
        s = QStringLiteral("service=") + s;
    }
    // Bounds on the line: the connection (a pupil waits at most this long,
    // seconds, libpq's least) and a line that goes dead after it was made.
    const std::pair<const char *, const char *> bounds[] = {
        {"connect_timeout", "2"},     {"keepalives", "1"},       {"keepalives_idle", "5"},
        {"keepalives_interval", "2"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "10000"}};
    for (const auto &[key, value] : bounds) {
        const QString name = QString::fromLatin1(key);
        const QString given =
            uri ? QStringLiteral("[?&]%1=").arg(name) : QStringLiteral("(^|\\s)%1\\s*=").arg(name);
        if (s.contains(QRegularExpression(given))) {
            continue;
        }
        if (uri) {
            s += (s.contains(u'?') ? u'&' : u'?') + name + u'=' + QString::fromLatin1(value);
        } else {
            s += u' ' + name + u'=' + QString::fromLatin1(value);
        }
    }
    return s;
}

QString ResultsServer::checkSetting(const QString &setting)
{
    if (setting.trimmed().isEmpty()) {
        return QString();
    }
    // as libpq reads the string, and by its look where libpq cannot read it
    const QString decoded = QUrl::fromPercentEncoding(setting.toUtf8());
    if (serverline::hasPassword(connectionString(setting)) ||
        decoded.contains(QRegularExpression(QStringLiteral("(^|\\s|[?&])password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption)) ||
        decoded.contains(QRegularExpression(QStringLiteral("://[^/@?]*:[^/@?]*@")))) {
        return QStringLiteral("В строке подключения есть пароль. Velmora не хранит пароли: "
                              "уберите его из строки и запишите в файл паролей PostgreSQL "
                              "(~/.pgpass) или в файл служб (~/.pg_service.conf).");
    }
    return QString();
}
