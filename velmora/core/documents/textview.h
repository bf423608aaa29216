// Texts of any length from a test file, cut short or wrapped for the windows.
#pragma once

#include <QString>

// How the windows show texts from a test file that may be of any length:
// a run of letters with no blank is laid out in time that grows with the
// square of its length, so such texts wrap anywhere, and what only a window
// that cannot scroll shows is cut short.
namespace textview {

// Longer runs without a blank wrap anywhere instead of at word ends.
inline constexpr qsizetype kLongRun = 500;
// What the test window lays out of a question (its box scrolls) and of a
// variant (its button does not).
inline constexpr qsizetype kShownQuestion = 100000;
inline constexpr qsizetype kShownVariant = 1000;

// True when text holds more than kLongRun characters in a row with no white space.
bool hasLongRun(const QString &text);

// text when it has at most limit characters; otherwise its first limit
// characters (never half a surrogate pair) and "…".
QString bounded(const QString &text, qsizetype limit);

} // namespace textview
