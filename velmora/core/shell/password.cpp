#include "password.h"

#include "settingsstore.h"

#include <sodium.h>

#include <QByteArray>
#include <QRegularExpression>

namespace password {

namespace {
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hash(const QString &plain, QString *hashed)
{
    hashed->clear();
    if (!sodiumReady()) {
        return QStringLiteral("не удалось подготовить шифрование пароля");
    }
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return QStringLiteral("не хватило памяти, чтобы зашифровать пароль");
    }
    *hashed = QString::fromLatin1(out);
    return QString();
}

bool isHash(const QString &stored)
{
    // the whole text form, parsed: version, costs, salt and hash in unpadded
    // base64; a clear password that only begins like one is no hash
    static const QRegularExpression form(
        QStringLiteral(R"(^\$argon2id\$v=(\d{1,10})\$m=(\d{1,10}),t=(\d{1,10}),p=(\d{1,10}))"
                       R"(\$([A-Za-z0-9+/]{11,})\$([A-Za-z0-9+/]{22,})$)"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch()) {
        return false;
    }
    for (int group = 2; group <= 4; ++group) {
        if (m.captured(group).toULongLong() == 0) {
            return false;
        }
    }
    const auto decodes = [](const QString &field) {
        return QByteArray::fromBase64Encoding(field.toLatin1(),
                                              QByteArray::OmitTrailingEquals |
                                                  QByteArray::AbortOnBase64DecodingErrors)
                   .decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    };
    if (!decodes(m.captured(5)) || !decodes(m.captured(6))) {
        return false;
    }
    // and the library reads it as one of its own
    if (!sodiumReady()) {
        return true;
    }
    const QByteArray text = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool matches(const QString &typed, const QString &stored, bool *clearText)
{
    if (clearText) {
        *clearText = false;
    }
    if (stored.isEmpty()) {
        return typed.isEmpty();
    }
    if (!isHash(stored)) {
        const bool same = typed == stored;
        if (clearText) {
            *clearText = same;
        }
        return same;
    }
    if (!sodiumReady()) {
        return false;
    }
    const QByteArray text = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool teacherAccess(const QString &login, const QString &typedPassword)
{
    const QString storedLogin =
        ReadSetting(QStringLiteral("Options"), QStringLiteral("Login"), QString());
    const QString stored =
        ReadSetting(QStringLiteral("Options"), QStringLiteral("Password"), QString());
    bool clearText = false;
    const bool passwordOk = matches(typedPassword, stored, &clearText);
    QString fixed;
    // the administrator's file is not ours to rewrite
    const bool systemWide =
        SystemSetting(QStringLiteral("Options"), QStringLiteral("Password"), &fixed);
    if (passwordOk && clearText && !systemWide) {
        // Replace the old clear-text value; if that fails the entry still counts.
        QString hashed;
        if (hash(typedPassword, &hashed).isEmpty()) {
            (void)WriteSetting(QStringLiteral("Options"), QStringLiteral("Password"), hashed);
        }
    }
    return passwordOk && login == storedLogin;
}

} // namespace password
