#include "printlayout.h"

#include "canvas.h"
#include "pointtable.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace grelfin::printlayout {

QColor maroon()
{
    return QColor(128, 0, 0);
}

QColor navy()
{
    return QColor(0, 0, 128);
}

std::optional<View> pageView(const View &board)
{
    const double width = board.Xmax - board.Xmin;
    const double height = board.Ymax - board.Ymin;
    if (!(width > 0) || !(height > 0)) {
        return std::nullopt;
    }
    View page = board;
    // a window narrower than a 32767th of the page would overflow the 16-bit
    // step; it is held at the largest step instead of wrapping to a negative one
    const double step = std::min(Trunc(K / width), Trunc(K / height));
    page.Step = static_cast<int16_t>(std::min(step, 32767.0));
    page.GridColumns = wrap16(Trunc(width));
    page.GridRows = static_cast<int32_t>(std::clamp(Trunc(height), 0.0, 2147483647.0));
    return page;
}

PaintStyle pageStyle()
{
    PaintStyle style;
    style.margin = GridOrigin;
    style.topLabelY = 75;
    style.leftLabelX = 80;
    style.labelShiftX = -14;
    style.labelShiftY = -4;
    style.axisColour = maroon();
    style.labelColour = navy();
    style.pictureColour = navy();
    style.labelPointSize = 8;
    style.pictureWidth = 7;
    style.squareHalf = 7;
    return style;
}

QList<ListEntry> coordinateList(const PointTable &table, int n, int16_t baseLine)
{
    QList<ListEntry> list;
    n = std::clamp(n, 0, int(PointTable::Rows));
    for (int r = 1; r <= n; ++r) {
        const QString text = QLatin1Char('(') + table.cell(r, PointTable::ColumnX) +
                             QLatin1Char(';') + table.cell(r, PointTable::ColumnY) +
                             QLatin1Char(')');
        const int y = ((r - 1) % ListRows) * ListRowDots + baseLine + 100;
        list.append({QPoint(((r - 1) / ListRows) * ListColumnDots + 50, static_cast<int16_t>(y)),
                     text, !table.marker(r).isEmpty()});
    }
    return list;
}

void drawPage(QPainter &painter, const View &page, const PointTable &table, int n)
{
    const PaintStyle style = pageStyle();
    Canvas canvas(painter);
    paintGrid(canvas, page, style);
    // the pen is now at the end of the last horizontal line, where the line
    // of an unmarked first point starts, as on the board
    paintPoints(canvas, page, table, n, style);
    for (const ListEntry &entry : coordinateList(table, n, baseLineY(page, style.margin))) {
        canvas.setFont(entry.marked ? maroon() : navy(), ListPointSize);
        canvas.textOut(entry.at.x(), entry.at.y(), entry.text);
    }
}

} // namespace grelfin::printlayout
