/*
 * Plans the worksheet's pages in units of 0.1 mm and paints them one at a time. The planning step
 * picks the largest square size that fits the sheet, then flows the list entries below the grid
 * and over further pages, using an entry width measured beforehand from the table. Painting takes
 * that plan and scales the painter so that the same numbers hold on any device. Plan and painting
 * must get the same table and row count, since the plan keeps row numbers and not texts.
 */
#include "worksheet.h"

#include "canvas.h"
#include "pointtable.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace grelfin::worksheet {

namespace {
const QColor gray(128, 128, 128);
const QColor maroon(128, 0, 0);
const QColor navy(0, 0, 128);

// The grid of the sheet, its corner at the painter's origin, and the picture
// in the colours of the printed page: maroon 0 lines, navy labels and lines,
// a thick pen, white squares.
PaintStyle sheetStyle(int step)
{
    // With margin 0 the labels get negative offsets: they lie above and left of the grid, in the
    // room that GridTop and GridLeft leave.
    PaintStyle style;
    style.margin = 0;
    style.topLabelY = -45;
    style.leftLabelX = -62;
    style.labelShiftX = -27;
    style.labelShiftY = -17;
    style.gridColour = gray;
    style.axisColour = maroon;
    style.labelColour = navy;
    style.pictureColour = navy;
    style.labelPointSize = step >= 100 ? 9 : 8;
    style.pictureWidth = 6;
    style.squareHalf = 6;
    return style;
}

// Fills columns of up to ListRows entries from top to bottom, as many
// columns as the width takes, then a further band below; returns the next
// row not placed.
int fill(Page &page, int from, int n, int top, int pitch, int across)
{
    const int bottom = PageHeight - Border;
    while (from <= n) {
        // A short band gets fewer rows: below a grid of 16 squares of 10 mm, top is 310 + 1600 +
        // 100 = 2010, and (2820 - 2010) / 50 leaves 16. Below a very tall grid the result is 0 or
        // negative and nothing is placed.
        const int rows = std::min(ListRows, (bottom - top) / ListRowPitch);
        if (rows <= 0) {
            break;
        }
        const int capacity = rows * across;
        const int count = std::min(capacity, n - from + 1);
        for (int i = 0; i < count; ++i) {
            // Column by column: with 16 rows and a pitch of 210, i = 17 is column 1, row 1, at x =
            // 360 and y = top + 50.
            page.entries.append(
                {from + i, QPoint(Border + (i / rows) * pitch, top + (i % rows) * ListRowPitch)});
        }
        from += count;
        // The extra row is a blank line between two bands.
        top += (rows + 1) * ListRowPitch;
    }
    return from;
}
} // namespace

GridWindow gridWindow(double xmin, double xmax, double ymin, double ymax)
{
    // typed values reach far beyond int; a window that wide fits no sheet anyway
    const auto whole = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
    // For example, -2.5 to 3 becomes -4 to 4, so points on the picture's edge never touch the
    // grid's border.
    return {whole(std::floor(xmin)) - 1, whole(std::ceil(xmax)) + 1, whole(std::floor(ymin)) - 1,
            whole(std::ceil(ymax)) + 1};
}

int unitMillimetres(int columns, int rows, int maxWidth, int maxHeight)
{
    // 16 columns at 10 mm take 1600 of the 1700 units and fit; 18 would take 1800 and drop to 5
    // mm. The 64-bit product keeps huge windows from overflowing.
    return largestUnitMm([&](int mm) {
        return int64_t(columns) * mm * 10 <= maxWidth && int64_t(rows) * mm * 10 <= maxHeight;
    });
}

Layout layout(double xmin, double xmax, double ymin, double ymax, int n, int entryWidth)
{
    Layout result;
    const GridWindow g = gridWindow(xmin, xmax, ymin, ymax);
    result.unitMm = unitMillimetres(g.columns(), g.rows());
    // Without a usable unit the plan has no pages, and drawPage then paints nothing.
    if (result.unitMm == 0) {
        return result;
    }
    const int step = result.unitMm * 10;
    View &grid = result.grid;
    grid.Xmin = g.xmin;
    grid.Xmax = g.xmax;
    grid.Ymin = g.ymin;
    grid.Ymax = g.ymax;
    // The casts lose nothing: a grid that fits has a step of at most 100 and at most 170 columns.
    grid.Step = static_cast<int16_t>(step);
    grid.GridColumns = static_cast<int16_t>(g.columns());
    grid.GridRows = g.rows();
    result.corner = QPoint(GridLeft, GridTop);

    const int pitch = std::max(ListMinColumnPitch, entryWidth + ListColumnGap);
    // The last column needs its text width but no gap: at width 120 and pitch 210, (1800 - 120) /
    // 210 + 1 = 9 columns, the ninth ending exactly at the right border.
    const int across = std::max(1, (PageWidth - 2 * Border - entryWidth) / pitch + 1);
    n = std::clamp(n, 0, int(PointTable::Rows));

    Page task;
    int next = fill(task, 1, n, GridTop + g.rows() * step + ListGap, pitch, across);
    result.pages.append(task);
    // This ends because a page starting at GridTop has room for 20 rows and at least one column,
    // so each pass places entries.
    while (next <= n) {
        Page more;
        more.kind = Page::ListContinued;
        next = fill(more, next, n, GridTop, pitch, across);
        result.pages.append(more);
    }
    Page answer;
    answer.kind = Page::Answer;
    result.pages.append(answer);
    return result;
}

QString entryText(const PointTable &table, int row)
{
    return QLatin1Char('(') + table.cell(row, PointTable::ColumnX) + QLatin1Char(';') +
           table.cell(row, PointTable::ColumnY) + QLatin1Char(')');
}

int entryWidth(const PointTable &table, int n)
{
    // measured on a surface of 0.1 mm units, with the font the page uses
    QImage surface(1, 1, QImage::Format_RGB32);
    // 10000 dots per metre make one dot 0.1 mm, so a 10 pt font is about 35 units high and the
    // widths need no conversion.
    surface.setDotsPerMeterX(10000);
    surface.setDotsPerMeterY(10000);
    QFont font;
    font.setPointSize(ListPointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetricsF metrics(font, &surface);
    double widest = 0;
    n = std::clamp(n, 0, int(PointTable::Rows));
    for (int r = 1; r <= n; ++r) {
        widest = std::max(widest, metrics.horizontalAdvance(entryText(table, r)));
    }
    // Rounded up, so that a fraction of a unit cannot eat into the column gap.
    return int(std::ceil(widest));
}

QString taskHeading()
{
    return QStringLiteral("Отметьте точки и соедините их по порядку; с тёмно-красной точки "
                          "начинается новая линия.");
}

QString answerHeading()
{
    return QStringLiteral("ответ");
}

QString continuedHeading()
{
    return QStringLiteral("продолжение списка");
}

void drawPage(QPainter &painter, double dpiX, double dpiY, const Layout &layout, int page,
              const PointTable &table, int n, const QString &title)
{
    if (page < 0 || page >= layout.pages.size()) {
        return;
    }
    const Page &sheet = layout.pages.at(page);
    // An inch is 254 units: at 600 dpi the scale is about 2.36, and a square of 100 units becomes
    // 236 dots, or 10 mm. The outer save and restore give the caller its own transform back.
    painter.save();
    // painter units become 0.1 mm
    painter.scale(dpiX / 254.0, dpiY / 254.0);
    Canvas canvas(painter);
    // fonts take the device's resolution, the painter's units are 0.1 mm
    canvas.setFontScale(254.0 / dpiY);

    QString heading = title;
    if (sheet.kind == Page::ListContinued) {
        heading = title + QStringLiteral(": ") + continuedHeading();
    } else if (sheet.kind == Page::Answer) {
        heading = answerHeading();
    }
    canvas.setFont(Qt::black, HeadingPointSize);
    canvas.textOut(Border, HeadingY, heading);
    if (sheet.kind == Page::Task) {
        canvas.setFont(Qt::black, NotePointSize);
        // Between the heading and the X labels, which start at 310 - 45 = 265.
        canvas.textOut(Border, HeadingY + 55, taskHeading());
    }

    if (sheet.kind != Page::ListContinued) {
        const PaintStyle style = sheetStyle(layout.grid.Step);
        // The shift to the grid's corner must be undone before the list is drawn, as entry
        // positions count from the page's corner.
        painter.save();
        painter.translate(layout.corner);
        paintGrid(canvas, layout.grid, style);
        if (sheet.kind == Page::Answer) {
            paintPoints(canvas, layout.grid, table, n, style);
        }
        painter.restore();
    }

    for (const ListPlace &place : sheet.entries) {
        // An empty marker joins the point to the one before it; any other starts a new line and
        // gets the dark red that the task note mentions.
        canvas.setFont(table.marker(place.row).isEmpty() ? navy : maroon, ListPointSize);
        canvas.textOut(place.at.x(), place.at.y(), entryText(table, place.row));
    }
    painter.restore();
}

} // namespace grelfin::worksheet
