// Canvas: a pen-plotter drawing surface over a QPainter.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace grelfin {

// A drawing surface in the manner of a pen plotter: a pen position that
// moveTo/lineTo carry from call to call, a pen colour and width, an XOR mode,
// and a font colour and size for text drawn on an opaque white background.
// It draws through a QPainter, so the same code serves the board bitmap, the
// printed page and any image.
class Canvas
{
public:
    explicit Canvas(QPainter &painter, QPoint penPos = QPoint());

    void setPen(const QColor &colour, int width);
    // XOR combines the pen colour with the pixels by exclusive or; drawing the
    // same line twice restores them. Only raster surfaces (images) support it.
    void setXorMode(bool on);
    void setFont(const QColor &colour, int pointSize);
    // Font sizes are multiplied by this, so a painter scaled to other units
    // (millimetres, board pixels) still gets text of the intended size.
    void setFontScale(double scale) { m_fontScale = scale; }

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    // Outline in the pen colour, filled white; the pen position is kept.
    void rectangle(int x1, int y1, int x2, int y2);
    // Text with its top-left corner at (x, y) over an opaque white background.
    void textOut(int x, int y, const QString &text);
    // Width and height of a text in the current font, in the surface's units.
    int textWidth(const QString &text) const;
    int textHeight() const;
    // The part of the surface that can be drawn on (its clip), in drawing units.
    QRect visibleArea() const;
    // Limits drawing to a rectangle (within any clip already set) until endClip.
    void clipTo(const QRect &area);
    void endClip();
    // Fills a rectangle white (no outline).
    void clear(int x1, int y1, int x2, int y2);

    QPoint penPos() const { return m_pen; }

private:
    void applyPen();

    QPainter &m_painter;
    QPoint m_pen;
    QColor m_penColour = Qt::black;
    int m_penWidth = 1;
    QColor m_fontColour = Qt::black;
    double m_fontScale = 1.0;
};

} // namespace grelfin
