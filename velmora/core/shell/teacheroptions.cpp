#include "teacheroptions.h"

#include <QList>

#include <algorithm>

namespace teacheroptions {

TimeCheck checkTime(const QString &text)
{
    if (text.isEmpty()) {
        return TimeCheck::Empty;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return TimeCheck::OutOfRange;
        }
    }
    // Leading zeros aside, more than five digits never fit.
    qsizetype first = 0;
    while (first < text.size() - 1 && text.at(first) == u'0') {
        ++first;
    }
    if (text.size() - first > 5) {
        return TimeCheck::OutOfRange;
    }
    const int minutes = text.mid(first).toInt();
    return minutes >= 1 && minutes <= kMaxMinutes ? TimeCheck::Ok : TimeCheck::OutOfRange;
}

bool acceptsTimeKey(const QString &keyText)
{
    if (keyText.isEmpty()) {
        return true;
    }
    // backspace, Tab, Enter, Esc and Ctrl+letter shortcuts type no character
    if (keyText.size() == 1 && keyText.at(0).unicode() < 0x20) {
        return true;
    }
    // one event may carry several characters: all of them must be digits
    return std::all_of(keyText.begin(), keyText.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool passwordRequired(const QString &passValue)
{
    bool ok = false;
    const double value = passValue.trimmed().toDouble(&ok);
    return ok && value == 1.0;
}

QString passwordConfirmation(const QString &password, const QString &login)
{
    // as many as the password box shows: one per UTF-16 unit
    return QStringLiteral("Пароль: ") + QString(password.size(), u'*') +
           QStringLiteral(" и логин: ") + login + QStringLiteral(" были успешно приняты!");
}

} // namespace teacheroptions
