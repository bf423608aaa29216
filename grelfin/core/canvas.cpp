/*
 * Draws pen-plotter strokes, boxes and text through a QPainter it holds by reference. Pen colour,
 * width and position are kept here beside the painter's own state, so applyPen can rebuild the
 * painter's pen when that has been lost. clipTo and endClip wrap a clipped stretch in the
 * painter's save and restore, so they must come in pairs.
 */
#include "canvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace grelfin {

Canvas::Canvas(QPainter &painter, QPoint penPos) : m_painter(painter), m_pen(penPos)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_painter.setBrush(Qt::white);
    applyPen();
}

void Canvas::applyPen()
{
    QPen pen(m_penColour);
    pen.setWidth(m_penWidth);
    // Each lineTo is a separate stroke without joins, so round caps fill the corners of a wide
    // polyline.
    pen.setCapStyle(m_penWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(pen);
}

void Canvas::setPen(const QColor &colour, int width)
{
    m_penColour = colour;
    m_penWidth = width;
    applyPen();
}

void Canvas::setXorMode(bool on)
{
    m_painter.setCompositionMode(on ? QPainter::RasterOp_SourceXorDestination
                                    : QPainter::CompositionMode_SourceOver);
}

void Canvas::setFont(const QColor &colour, int pointSize)
{
    m_fontColour = colour;
    QFont font = m_painter.font();
    font.setPointSizeF(pointSize * m_fontScale);
    font.setStyleStrategy(QFont::NoAntialias);
    m_painter.setFont(font);
}

void Canvas::moveTo(int x, int y)
{
    m_pen = QPoint(x, y);
}

void Canvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    m_painter.drawLine(m_pen, to);
    m_pen = to;
}

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    m_painter.setBrush(Qt::white);
    m_painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

void Canvas::textOut(int x, int y, const QString &text)
{
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    m_painter.fillRect(box, Qt::white);
    // drawText takes its colour from the painter's pen, so the line pen is put back afterwards.
    const QPen pen = m_painter.pen();
    m_painter.setPen(m_fontColour);
    m_painter.drawText(x, y + metrics.ascent(), text);
    m_painter.setPen(pen);
}

int Canvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_painter.font(), m_painter.device()).horizontalAdvance(text);
}

int Canvas::textHeight() const
{
    return QFontMetrics(m_painter.font(), m_painter.device()).height();
}

QRect Canvas::visibleArea() const
{
    if (m_painter.hasClipping()) {
        return m_painter.clipBoundingRect().toAlignedRect();
    }
    // Without a clip the device's pixel rectangle is mapped back through the transform, as a
    // scaled painter draws in other units.
    const QPaintDevice *device = m_painter.device();
    return m_painter.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
}

void Canvas::clipTo(const QRect &area)
{
    m_painter.save();
    m_painter.setClipRect(area, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Canvas::endClip()
{
    // restore also takes back a font or XOR mode set since clipTo; the pen is applied again from
    // the fields, so a setPen inside the clip lasts.
    m_painter.restore();
    applyPen();
}

void Canvas::clear(int x1, int y1, int x2, int y2)
{
    m_painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), Qt::white);
}

} // namespace grelfin
