// The summary's shown records written as a CSV file for a spreadsheet.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class SummaryTableModel;

// The shown results as a spreadsheet file: UTF-8 with a byte order mark,
// ";" between fields, CR LF after each row, fields quoted as RFC 4180 says,
// counts and scores as bare numbers.
namespace csvexport {

// Rows written so far of all; returns false to stop.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// One text field: quoted when it holds ";", a quote, CR or LF (quotes
// doubled). A text a spreadsheet would take for a formula (=, +, -, @ first)
// gets a leading apostrophe, so a name never runs as one.
QString Field(const QString &text);

QStringList Header();

// Writes the header and the given rows of model (source rows, in order).
// Returns "" when all is written or progress asked to stop, else the
// device's reason.
[[nodiscard]] QString Write(QIODevice *device, const SummaryTableModel &model,
                            const QList<int> &rows, const Progress &progress = {});

// Writes the file at path whole or not at all: a failure or a stop leaves any
// earlier file as it was. Returns "" when written, or when progress asked to
// stop (the caller knows it did); else why not, in Russian.
[[nodiscard]] QString Save(const QString &path, const SummaryTableModel &model,
                           const QList<int> &rows, const Progress &progress = {});

} // namespace csvexport
