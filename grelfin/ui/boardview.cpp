/*
 * Copies the board image to the screen and turns mouse events into signals with positions in
 * widget pixels. Press and release of the right button are left out, while moves are passed on
 * whatever button is down.
 */
#include "boardview.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

BoardView::BoardView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent() has to cover the whole exposed area,
    // white when there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Доска"));
    setAccessibleDescription(QStringLiteral("Клетчатое поле, на котором рисуются точки таблицы"));
}

void BoardView::setImage(const QImage *image)
{
    // Only the pointer is kept, so the image must outlive its use here.
    m_image = image;
    update();
}

void BoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_image) {
        // Source and target are the same rectangle, so one widget pixel is one board pixel.
        painter.drawImage(event->rect().topLeft(), *m_image, event->rect());
    } else {
        painter.fillRect(event->rect(), Qt::white);
    }
}

void BoardView::mousePressEvent(QMouseEvent *event)
{
    // the right button opens the board's menu and draws nothing
    if (event->button() == Qt::RightButton) {
        return;
    }
    Q_EMIT mouseDown(event->position().toPoint());
}

void BoardView::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMove(event->position().toPoint());
}

void BoardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        return;
    }
    Q_EMIT mouseUp(event->position().toPoint());
}
