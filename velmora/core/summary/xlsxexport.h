// The summary written as a spreadsheet book (.xlsx) for the summary window.
#pragma once

#include "csvexport.h"

#include <QList>
#include <QString>

class SummaryTableModel;

// The shown results as a spreadsheet book (.xlsx): one sheet "Результаты"
// with the columns of the CSV export, a bold header row that stays in view,
// counts, scores and seconds as numbers, the time stored as a real date, and
// every text as text (a book never runs a text as a formula).
namespace xlsxexport {

// Steps done of all: the rows, then packing the book, counted as half as
// many steps again; returns false to stop.
using Progress = csvexport::Progress;

// The sheet's name.
QString SheetName();

// Writes the book at path whole or not at all: it is made in a temporary
// file beside path and takes its name only when complete, so a failure or a
// stop leaves any earlier file as it was. Returns "" when written, or when
// progress asked to stop (the caller knows it did); else why not, in Russian.
[[nodiscard]] QString Save(const QString &path, const SummaryTableModel &model,
                           const QList<int> &rows, const Progress &progress = {});

} // namespace xlsxexport
