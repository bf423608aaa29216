// The board's view, mapping and paint style, and the routines that draw the grid
// and the picture on the board and the printed page.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

namespace grelfin {

class Canvas;
class PointTable;

// The view window in table units and its scale.
struct View
{
    double Xmin = -8, Xmax = 8, Ymin = -8, Ymax = 8;
    int16_t Step = 22;        // pixels (or dots) per table unit, both axes
    int16_t GridColumns = 16; // horizontal extent of the grid, in units
    int32_t GridRows = 16;    // vertical extent of the grid, in units
};

// Where and how the grid and picture are placed on a surface. The board and
// the printed page differ only in these numbers and colours.
struct PaintStyle
{
    int margin = 24;       // grid corner (margin, margin)
    int topLabelY = 2;     // row of the X labels
    int leftLabelX = 0;    // column of the Y labels
    int labelShiftX = -14; // X label left edge relative to its line
    int labelShiftY = -4;  // Y label top edge relative to its line
    QColor gridColour = QColor(128, 128, 128);
    QColor axisColour = QColor(0, 0, 255); // the line whose value is exactly 0
    QColor labelColour = QColor(0, 0, 128);
    QColor pictureColour = QColor(0, 0, 128);
    int labelPointSize = 8;
    int pictureWidth = 3;
    int squareHalf = 3; // half side of the square around a "." point

    static PaintStyle board() { return PaintStyle(); }
};

// Rounding and 16-bit arithmetic of the mapping.
double Nearest(double v); // halves to the even neighbour
double Trunc(double v);   // toward zero
// An integral value wrapped into 16 bits (two's complement); NaN and infinities give 0.
int16_t wrap16(double v);
// The same into 32 bits, for the grid's height.
int32_t wrap32(double v);
// An integer clamped into 16 bits, for grid lines that run far off the surface.
int16_t clamp16(int64_t v);

int16_t pixelX(const View &view, double x, int margin = 24);
int16_t baseLineY(const View &view, int margin = 24);
// The offset of y above the bottom edge, Nearest((y - Ymin) x Step), 16 bits.
int16_t offsetY(const View &view, double y);
int16_t pixelY(const View &view, double y, int16_t baseLine);
// The value of the top horizontal line, where the mapping puts it: the
// window's whole height above Ymin (Ymax itself when the height is whole).
double topLineValue(const View &view);

// The view fitted to a window of extreme values on a surface: the window is
// widened to whole squares from Xmin and Ymin, so every point lies on the
// grid and each line's label is its value; the step fits those squares.
View fittedView(double xmin, double xmax, double ymin, double ymax, int surfaceWidth,
                int surfaceHeight, int margin);
// The squared area of the grid grown by the picture's reach (the square of
// a "." point), where the picture may be drawn.
QRect pictureArea(const View &view, const PaintStyle &style);

// A grid label, right-aligned in 3 characters: a whole value as it is; a
// value between whole numbers (the lines of a window whose edge is -4.5) with
// one decimal, halves to even, as whole numbers -4.5 and -3.5 would both read -4.
QString labelText(double v);

// Every how many lines a label goes so that labels `size` long fit between
// lines `step` apart: 1, 2, 5, 10, 20, 50, ... (a step of 0 puts every line at
// one place: only the line of 0 keeps its label).
int64_t labelSpacing(int64_t step, int size);

// One label of the grid: the line it names (column c or row d, counted from
// the window's left or top edge), its text and its top-left corner.
struct GridLabel
{
    int line;
    QString text;
    QPoint at;
};
struct GridLabels
{
    QList<GridLabel> top;  // of the vertical lines, value Xmin + c
    QList<GridLabel> left; // of the horizontal lines, value topLineValue - d
};
// The labels paintGrid draws. Every line has its label while the labels fit
// between the lines; on a denser grid every labelSpacing-th line has one, at
// the lines whose value (its whole part below) is a multiple of the spacing.
// textWidth measures a label in the label font, textHeight is that font's
// height; visible is the surface's drawable part. Only labels left of its
// right edge are measured, as the grid of a cleared board runs on far beyond
// it, and a label whose line is on the surface but whose text would run off
// its right or bottom edge is moved left or up to stay whole.
GridLabels gridLabels(const View &view, const PaintStyle &style,
                      const std::function<int(const QString &)> &textWidth, int textHeight,
                      const QRect &visible);

// Step that fits a window of the given size onto width x height pixels
// (margin included): the smaller of the two whole quotients, at most 32767.
int16_t fittedStep(double width, double height, int surfaceWidth, int surfaceHeight, int margin);

// Grid lines and labels for the view; leaves the pen at the end of the last
// horizontal line. Line counts are 8-bit: (GridColumns mod 256) + 1 vertical lines.
void paintGrid(Canvas &canvas, const View &view, const PaintStyle &style);
// Rows 1..n of the table as polylines from the current pen position: an empty
// marker draws a line, any other moves the pen, "." adds a small square.
// Nothing is drawn outside pictureArea.
void paintPoints(Canvas &canvas, const View &view, const PointTable &table, int n,
                 const PaintStyle &style);

} // namespace grelfin
