/*
 * Builds small icons in memory from polygons. Both public functions only choose the points; draw()
 * paints them on a transparent square in the shared colours.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTransform>

namespace glyphs {

namespace {
QIcon draw(int size, const QPolygon &shape)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawPolygon(shape);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
} // namespace

QIcon arrow(Qt::ArrowType direction)
{
    // an arrow pointing right: shaft and head
    QPolygon right;
    right << QPoint(2, 7) << QPoint(10, 7) << QPoint(10, 3) << QPoint(16, 9) << QPoint(10, 15)
          << QPoint(10, 11) << QPoint(2, 11);
    int angle = 0;
    switch (direction) {
    case Qt::LeftArrow:
        angle = 180;
        break;
    case Qt::UpArrow:
        angle = 270;
        break;
    case Qt::DownArrow:
        angle = 90;
        break;
    default:
        break;
    }
    QTransform turn;
    // Turns about the centre (9, 9) of the 19 x 19 square; the translation written last is applied
    // first. For a down arrow, 90 degrees, the tip (16, 9) becomes (7, 0), then (0, 7), then (9,
    // 16).
    turn.translate(9, 9);
    turn.rotate(angle);
    turn.translate(-9, -9);
    return draw(19, turn.map(right));
}

QIcon triangle(bool up)
{
    QPolygon shape;
    if (up) {
        shape << QPoint(1, 8) << QPoint(5, 2) << QPoint(9, 8);
    } else {
        shape << QPoint(1, 2) << QPoint(5, 8) << QPoint(9, 2);
    }
    return draw(11, shape);
}

} // namespace glyphs
