#include "mouseentry.h"

#include "boardpaint.h"
#include "drawing.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace grelfin {

namespace {

// Nearest(2v) as a 16-bit integer, halved.
double toHalfUnits(double v)
{
    return wrap16(Nearest(2 * v)) / 2.0;
}

} // namespace

QString noStepMessage()
{
    return QStringLiteral("Сетка слишком мелкая: на ней нельзя ставить точки мышью. "
                          "Нарисуйте меньший рисунок или очистите таблицу.");
}

std::optional<QPointF> SnapPoint(const View &view, int px, int py)
{
    if (view.Step == 0) {
        return std::nullopt;
    }
    const double x = view.Xmin + double(px - Drawing::Margin) / view.Step;
    const double y = view.Ymin + double(baseLineY(view) - py) / view.Step;
    return QPointF(toHalfUnits(x), toHalfUnits(y));
}

QString AppendPoint(Drawing &drawing, double x, double y, const std::optional<QString> &marker)
{
    QString note;
    // row 0 holds the titles: a wrapped NextRow writes nowhere
    if (drawing.FirstEmptyRow >= 256 || drawing.NextRow == 0) {
        note = overflowMessage();
    } else {
        PointTable &table = drawing.table();
        const int row = drawing.NextRow;
        table.setCell(row, PointTable::ColumnX, PointTable::coordinateText(x));
        table.setCell(row, PointTable::ColumnY, PointTable::coordinateText(y));
        if (marker) {
            table.setCell(row, PointTable::ColumnMarker, *marker);
        }
        drawing.NextRow = static_cast<uint8_t>(drawing.NextRow + 1);
        drawing.FirstEmptyRow = static_cast<int16_t>(drawing.FirstEmptyRow + 1);
    }
    drawing.refreshLabel();
    return note;
}

void DrawRubberLine(QImage &board, QPoint from, QPoint to, bool notXor)
{
    QPainter painter(&board);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (notXor) {
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    }
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(from, to);
}

QString MouseDown(Drawing &drawing, Stroke stroke, QPoint at)
{
    if (!drawing.BoardMode) {
        return QString();
    }
    if (stroke.Dragging) {
        // the last stroke had no release (a second button went down): its
        // rubber line goes before the new stroke starts
        DrawRubberLine(drawing.board(), stroke.Anchor, stroke.RubberEnd, true);
        stroke.Dragging = false;
        drawing.boardUpdated();
    }
    const std::optional<QPointF> point = SnapPoint(drawing.view, at.x(), at.y());
    if (!point) {
        return noStepMessage(); // no stroke starts, so the release adds nothing either
    }
    stroke.Dragging = true;
    stroke.Anchor = at;
    stroke.RubberEnd = at;
    // pressed where the last stroke ended: the stroke goes on from there
    if (point->x() == drawing.LastPointX && point->y() == drawing.LastPointY) {
        return QString();
    }
    const QString note = AppendPoint(drawing, point->x(), point->y(), QStringLiteral("+"));
    // the box that says so takes the release, so no rubber line may be left waiting for it
    if (!note.isEmpty()) {
        stroke.Dragging = false;
    }
    return note;
}

void MouseMove(Drawing &drawing, Stroke stroke, QPoint at)
{
    if (!stroke.Dragging) {
        return;
    }
    DrawRubberLine(drawing.board(), stroke.Anchor, stroke.RubberEnd, true);
    stroke.RubberEnd = at;
    DrawRubberLine(drawing.board(), stroke.Anchor, stroke.RubberEnd, true);
    drawing.boardUpdated();
}

QString MouseUp(Drawing &drawing, Stroke stroke, QPoint at)
{
    if (!drawing.BoardMode) {
        // the table took over during the stroke (a key moved its cell): the
        // rubber line goes, and no moves follow the released mouse
        if (stroke.Dragging) {
            DrawRubberLine(drawing.board(), stroke.Anchor, stroke.RubberEnd, true);
            stroke.Dragging = false;
            drawing.boardUpdated();
        }
        return QString();
    }
    const bool wasDragging = stroke.Dragging;
    if (stroke.Dragging) {
        // take the rubber line off before the stroke is drawn for good, so no
        // inverted pixels stay behind where the last move and the release differ
        DrawRubberLine(drawing.board(), stroke.Anchor, stroke.RubberEnd, true);
        DrawRubberLine(drawing.board(), stroke.Anchor, at, false);
        stroke.Dragging = false;
        drawing.boardUpdated();
    }
    const std::optional<QPointF> point = SnapPoint(drawing.view, at.x(), at.y());
    if (!point) {
        return wasDragging ? noStepMessage() : QString();
    }
    const QString note = AppendPoint(drawing, point->x(), point->y());
    drawing.LastPointX = point->x();
    drawing.LastPointY = point->y();
    drawing.Modified = true;
    return note;
}

} // namespace grelfin
