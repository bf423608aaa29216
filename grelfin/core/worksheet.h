// The lesson worksheet's pages: coordinate list, empty grid and answer page.
#pragma once

#include "boardpaint.h"

#include <QList>
#include <QPoint>
#include <QString>

class QPainter;

namespace grelfin {

class PointTable;

// The worksheet for a lesson: the coordinate list and an empty squared grid
// for the pupils, then an answer page with the finished picture. Page measures
// are in tenths of a millimetre on an A4 sheet, so the grid keeps its true
// size on any printer.
namespace worksheet {

constexpr int PageWidth = 2100;  // A4, 0.1 mm
constexpr int PageHeight = 2970; // A4, 0.1 mm
constexpr int Border = 150;      // kept free on every side
constexpr int HeadingY = Border;
constexpr int GridLeft = 250; // room for the Y labels
constexpr int GridTop = 310;  // room for the heading, its note and the X labels
constexpr int ListGap = 100;  // from the grid's bottom line to the list
constexpr int ListRowPitch = 50;
constexpr int ListMinColumnPitch = 210;
constexpr int ListColumnGap = 30;
constexpr int ListRows = 20; // entries per column at most
constexpr int ListPointSize = 10;
constexpr int HeadingPointSize = 12;
constexpr int NotePointSize = 9;
constexpr int MaxGridWidth = PageWidth - Border - GridLeft;
constexpr int MaxGridHeight = PageHeight - Border - GridTop;

// Whole grid lines around a fitted window, one square more on every side.
struct GridWindow
{
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int columns() const { return xmax - xmin; }
    int rows() const { return ymax - ymin; }
    bool operator==(const GridWindow &) const = default;
};
GridWindow gridWindow(double xmin, double xmax, double ymin, double ymax);

// The millimetres per grid unit a printed grid gets: 10 when fits(10), else
// 5, else the largest whole number that fits; 0 when not even 1 mm fits.
template <typename Fits> int largestUnitMm(Fits fits)
{
    if (fits(10)) {
        return 10;
    }
    for (int mm = 5; mm >= 1; --mm) {
        if (fits(mm)) {
            return mm;
        }
    }
    return 0;
}

// That unit for a grid of columns × rows on the page (sizes in 0.1 mm).
int unitMillimetres(int columns, int rows, int maxWidth = MaxGridWidth,
                    int maxHeight = MaxGridHeight);

struct ListPlace
{
    int row = 0; // table row, 1..n
    QPoint at;   // top-left corner of the text, 0.1 mm
    bool operator==(const ListPlace &) const = default;
};

struct Page
{
    enum Kind { Task, ListContinued, Answer };
    Kind kind = Task;
    QList<ListPlace> entries;
};

struct Layout
{
    int unitMm = 0; // 0: the grid does not fit an A4 page
    View grid;      // whole-unit window; Step in 0.1 mm
    QPoint corner;  // the grid's top-left corner, 0.1 mm
    QList<Page> pages;
};

// Places the grid and the n list entries, each at most entryWidth wide (0.1 mm):
// columns of up to 20 entries below the grid, as many columns as the width
// takes, then further pages; the answer page comes last.
Layout layout(double xmin, double xmax, double ymin, double ymax, int n, int entryWidth);

// The list entry of a row as printed: "(" X text ";" Y text ")".
QString entryText(const PointTable &table, int row);

// The widest list entry of rows 1..n at the list's font size, 0.1 mm.
int entryWidth(const PointTable &table, int n);

// Paints one page; the painter's units are taken as device dots at dpi, so the
// grid keeps its millimetres on any device.
void drawPage(QPainter &painter, double dpiX, double dpiY, const Layout &layout, int page,
              const PointTable &table, int n, const QString &title);

// Heading texts.
QString taskHeading(); // the note under the task page's title
QString answerHeading();
QString continuedHeading();

} // namespace worksheet
} // namespace grelfin
