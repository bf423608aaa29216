// The printed summary report, paged for a printer or a PDF file.
#pragma once

#include "resultsummary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;

// The printed summary: the title, the filters, the statistics and the band
// chart on the first page, then the table of the shown records over as many
// pages as it needs, each numbered "Страница i из n". The same routine draws
// on a printer and into a PDF file.
namespace summaryreport {

struct Content
{
    QString filters; // Filter::describe()
    resultsummary::Stats stats;
    const SummaryTableModel *model = nullptr;
    QList<int> rows; // source rows of model, in the order shown
    QDateTime made;
};

// Pages done so far of all; returns false to stop.
using Progress = std::function<bool(int done, int total)>;

// Table rows that fit on the first page and on each later one.
struct Geometry
{
    int firstRows = 0;
    int rowsPerPage = 0;
};
Geometry Measure(QPaintDevice *device);
int PageCount(const Geometry &geometry, qsizetype rows);

// The statistics in words, one line each.
QStringList StatsLines(const resultsummary::Stats &stats);

// Draws the report on device, whose page size and margins are set already.
// Returns "" when drawn or when progress asked to stop, else why not.
[[nodiscard]] QString Render(QPagedPaintDevice *device, const Content &content,
                             const Progress &progress = {});

// The page setting of the report: A4 landscape, 12 mm margins.
void SetUpPage(QPagedPaintDevice *device);

// The report as a PDF file, whole or not at all. Returns "" when written,
// or when progress asked to stop (then no file is left); else why not.
[[nodiscard]] QString SavePdf(const QString &path, const Content &content,
                              const Progress &progress = {});

} // namespace summaryreport
