// The board's view, mapping and paint style, and the routines that draw the grid
// and the picture on the board and the printed page.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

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
// An integer clamped into 16 bits, for grid lines that run far off the surface.
int16_t clamp16(int64_t v);

int16_t pixelX(const View &view, double x, int margin = 24);
int16_t baseLineY(const View &view, int margin = 24);
// The offset of y above the bottom edge, Nearest((y - Ymin) x Step), 16 bits.
int16_t offsetY(const View &view, double y);
int16_t pixelY(const View &view, double y, int16_t baseLine);

// A grid label: the value rounded (halves to even), right-aligned in 3 characters.
QString labelText(double v);

// Step that fits a window of the given size onto width x height pixels
// (margin included): the smaller of the two whole quotients, at most 32767.
int16_t fittedStep(double width, double height, int surfaceWidth, int surfaceHeight, int margin);

// Grid lines and labels for the view; leaves the pen at the end of the last
// horizontal line. Line counts are 8-bit: (GridColumns mod 256) + 1 vertical lines.
void paintGrid(Canvas &canvas, const View &view, const PaintStyle &style);
// Rows 1..n of the table as polylines from the current pen position: an empty
// marker draws a line, any other moves the pen, "." adds a small square.
void paintPoints(Canvas &canvas, const View &view, const PointTable &table, int n,
                 const PaintStyle &style);

} // namespace grelfin
