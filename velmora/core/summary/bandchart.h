// The bar chart of the score bands, for the summary window and its page.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

// The bar chart of the eight score bands: one bar per band with its count
// above and its score range below. One routine for the window and the page.
namespace bandchart {

void Draw(QPainter &painter, const QRectF &area, const std::array<int, 8> &counts);

// The band (1 to 8) whose column holds point; 0 outside the bars' columns.
int BandAt(const QRectF &area, const QPointF &point);

// The colour of band 1 to 8, from red for the lowest to green for 100.
QColor Colour(int band);

} // namespace bandchart
