// The import command's core: which format a file is in, and reading it whole.
#pragma once

#include "imported.h"

#include <QByteArrayView>
#include <QString>

namespace questionimport {

enum class Format { Any, Csv, Xlsx, Gift, MoodleXml, Qti };

// The open dialog's filter: every format at once first, then one each.
QString Filter();
// The format a filter entry of Filter() names; Any for the first one.
Format FormatOfFilter(const QString &filter);
// The format the name's ending gives; Any when it gives none or several.
Format FormatOfName(const QString &path);

// Reads the questions of bytes. A zip file is a book when it holds
// xl/workbook.xml, else a QTI package; XML is told by its root element;
// text is CSV or GIFT as format says, GIFT when it holds "{" if it says
// neither. "" or where and why the reading stopped (then *out may be partly filled).
[[nodiscard]] QString ReadData(QByteArrayView bytes, Format format, exchange::Imported *out);

// Reads the file at path (at most kMaxFileBytes); the file's base name is
// the suggested title when the file gives none. "" or the whole message.
[[nodiscard]] QString ReadFile(const QString &path, Format format, exchange::Imported *out);

} // namespace questionimport
