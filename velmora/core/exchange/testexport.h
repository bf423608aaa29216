// The export command's core: a test file read whole, and written for another system.
#pragma once

#include "documents/testfile.h"

#include <QString>

namespace testexport {

enum class Format { Gift, MoodleXml, QtiPackage };

// The save dialog's filter, one entry per format.
QString Filter();
// The format of a filter entry, else the one the name's ending gives (GIFT
// when it gives none).
Format FormatOf(const QString &filter, const QString &path);
// The ending the format's files have: ".gift", ".xml", ".zip".
QString Extension(Format format);

// The whole test at path: header and questions 1 to "Kolvo". A missing key
// reads as empty; a question whose right variant names none of the four
// stops the reading, as another system could not score it. "" or why not.
[[nodiscard]] QString ReadTest(const QString &path, testfile::Content *content);

// The file's bytes in the format.
[[nodiscard]] QString Encode(const testfile::Content &content, Format format, QByteArray *out);

// Writes the test to path in the format, whole or not at all; "" or why not.
[[nodiscard]] QString Export(const testfile::Content &content, Format format, const QString &path);

} // namespace testexport
