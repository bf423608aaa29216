// GIFT text: multiple-choice questions "{=right ~wrong}" read, a test written.
#pragma once

#include "documents/testfile.h"
#include "imported.h"

#include <QByteArray>
#include <QByteArrayView>

namespace gift {

// Questions are separated by empty lines; "//" lines are comments; titles
// "::…::", "$CATEGORY:" lines, format marks "[html]", feedback "#…" and
// "####…" are read and left out; "\~ \= \# \{ \} \: \\ \n" are escapes.
[[nodiscard]] QString Read(QByteArrayView bytes, exchange::Imported *out);

// The test as GIFT in UTF-8: its topic as the category, each question with
// a title "Вопрос n" and its variants in order, the right one marked "=".
QByteArray Write(const testfile::Content &content);

// text with the GIFT marks escaped
QString Escape(const QString &text);

} // namespace gift
