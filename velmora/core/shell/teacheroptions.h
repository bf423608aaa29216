// The rules of the options window: the time per question and teacher access.
#pragma once

#include <QString>

// Rules of the options window, kept apart from the window itself.
namespace teacheroptions {

// The longest time per question the test window can hold, in minutes.
inline constexpr int kMaxMinutes = 32767;
inline const QString kDefaultTime = QStringLiteral("2");

enum class TimeCheck { Ok, Empty, OutOfRange };
// A time is a run of decimal digits worth 1 to kMaxMinutes minutes.
TimeCheck checkTime(const QString &text);

// Whether a key's text may enter the time box: digits, backspace and keys
// that type nothing (arrows, Tab, shortcuts) pass; other characters do not.
bool acceptsTimeKey(const QString &keyText);

// "Options"/"Pass" read as a number: true only for the value 1.
bool passwordRequired(const QString &passValue);

// The confirmation after a new password and login: the password as its box
// shows it (one "*" per UTF-16 unit), the login as typed.
QString passwordConfirmation(const QString &password, const QString &login);

} // namespace teacheroptions
