// Questions from a spreadsheet: CSV text or an .xlsx book, one row per question.
#pragma once

#include "imported.h"

#include <QByteArrayView>
#include <QString>

// One row per question: the question, up to four variants, then the number
// of the right variant in the last filled cell. A first row whose last cell
// is no number is a header and is skipped; empty rows are skipped.
namespace spreadsheet {

// The text of CSV bytes: UTF-8 with or without its mark, UTF-16 with its
// mark, else Windows-1251.
QString DecodeText(QByteArrayView bytes);
// The separator of CSV text: ";", tab or ",", whichever the first line
// holds most of (outside quotes); ";" when it holds none.
QChar DetectSeparator(QStringView text);

[[nodiscard]] QString ReadCsv(QByteArrayView bytes, exchange::Imported *out);
[[nodiscard]] QString ReadXlsx(QByteArrayView bytes, exchange::Imported *out);

} // namespace spreadsheet
