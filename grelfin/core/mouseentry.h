// Mouse entry on the board: strokes become points of the table.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <optional>

class QImage;

namespace grelfin {

class Drawing;
struct View;

// Mouse entry on the board: strokes pressed, dragged and released in board
// mode become points of the table, snapped to half units.

// Board pixel to table values, each snapped to the nearest multiple of 0.5
// (halves to even, in 16 bits). A step of 0 has no inverse: no point.
std::optional<QPointF> SnapPoint(const View &view, int px, int py);

// Writes (x, y) in the program's coordinate form into row NextRow, with the
// marker when one is given (else the marker cell is left as it is), and moves
// NextRow and FirstEmptyRow on; refreshes the point-count label either way.
// A table of 255 points takes nothing: returns overflowMessage(), else "".
[[nodiscard]] QString AppendPoint(Drawing &drawing, double x, double y,
                                  const std::optional<QString> &marker = std::nullopt);
inline QString overflowMessage()
{
    return QStringLiteral("Переполнение..");
}
// Said when a press cannot become a point because the grid step is 0.
QString noStepMessage();

// The main window's fields for the stroke under way.
struct Stroke
{
    bool &Dragging;
    QPoint &Anchor;    // board pixel where the button went down
    QPoint &RubberEnd; // where the rubber line ends now
};

// The board's mouse handlers, in board pixels. Press and release add nothing
// in table mode; a release there only takes off the rubber line of a stroke
// begun in board mode. Each returns a message for an information box, or "".
// A press that returns a message starts no stroke (no rubber line follows).
[[nodiscard]] QString MouseDown(Drawing &drawing, Stroke stroke, QPoint at);
void MouseMove(Drawing &drawing, Stroke stroke, QPoint at);
[[nodiscard]] QString MouseUp(Drawing &drawing, Stroke stroke, QPoint at);

// The red 3-pixel line from `from` to `to`. In NOT-XOR mode each pixel becomes
// the inverse of the exclusive or of pen and board, so drawing the same line
// twice restores the board; otherwise it is drawn for good.
void DrawRubberLine(QImage &board, QPoint from, QPoint to, bool notXor);

} // namespace grelfin
