// The printed page: grid, labels, picture and coordinate list.
#pragma once

#include "boardpaint.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

class QPainter;

namespace grelfin {

class PointTable;

// The printed page: grid, labels, picture and coordinate list, in printer dots
// at 300 dots per inch. The grid's larger side is 150 mm long. Grid and
// picture are drawn by the board's own routines with the page's style.
namespace printlayout {

// 150 mm at 300 dots per inch (150 / 25.4 x 300).
constexpr double K = 1771.6535433070866;
constexpr int Dpi = 300;
constexpr int GridOrigin = 124;
constexpr int ListPointSize = 10;
constexpr int ListRows = 20;
constexpr int ListColumnDots = 250;
constexpr int ListRowDots = 60;

QColor maroon();
QColor navy();

// The page's own step and grid extent for the printed window; the board's
// view is left alone. A window of zero (or negative) width or height has no
// page step and gives nothing.
std::optional<View> pageView(const View &board);

// Grid at (124, 124), labels 49 dots above and 44 to the left, the 0 lines
// maroon, a 7-dot pen and 7-dot squares for the picture.
PaintStyle pageStyle();

struct ListEntry
{
    QPoint at; // top-left corner of the text
    QString text;
    bool marked = false; // the row has a marker: maroon, else navy
    bool operator==(const ListEntry &) const = default;
};

// "(X;Y)" of rows 1..n from the cell texts as they stand, in columns of 20
// entries, starting 100 dots below the grid's bottom line.
QList<ListEntry> coordinateList(const PointTable &table, int n, int16_t baseLine);

// Draws the whole page for rows 1..n on any painter (printer, PDF, image).
void drawPage(QPainter &painter, const View &page, const PointTable &table, int n);

} // namespace printlayout
} // namespace grelfin
