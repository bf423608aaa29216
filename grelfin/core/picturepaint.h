// The board's picture painted at any scale, for picture files.
#pragma once

#include "boardpaint.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace grelfin {

class PointTable;

// The board's picture for a file: white ground, grid with labels and the
// picture, painted by the board's own routines at any scale.
namespace picturepaint {

constexpr double BoardDpi = 96;
// A page for a picture at true scale: A4 less 15 mm on every side.
constexpr double PageWidthMm = 210;
constexpr double PageHeightMm = 297;
constexpr double BorderMm = 15;

// Paints the board of rows 1..n in the view, scaled by `scale` painter units
// per board pixel; deviceDpi is the resolution of the painter's units, which
// keeps the labels at the board's size. Nothing is drawn outside the board.
void paintBoard(QPainter &painter, double scale, double deviceDpi, const View &view,
                const PointTable &table, int n);

// The board at 1, 2 or 4 times its size.
QImage boardImage(const View &view, const PointTable &table, int n, int factor);

// Millimetres per grid unit for a picture at true scale: 10 when the board
// fits the page so, else 5, else the largest whole number that fits; 0 when
// the squares are too small for even 1 mm (or there is no step).
int unitMillimetres(int step);
// The board's size in millimetres at that scale.
QSizeF trueSize(int step, int unitMm);

} // namespace picturepaint
} // namespace grelfin
