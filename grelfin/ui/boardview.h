// BoardView: the widget that shows the board bitmap and passes the mouse on.
#pragma once

#include <QPoint>
#include <QWidget>

class QImage;

// Shows the board bitmap and passes the mouse on in board pixels. It holds no
// drawing of its own: everything is drawn into the bitmap, which this widget
// repaints from.
class BoardView : public QWidget
{
    Q_OBJECT

public:
    explicit BoardView(QWidget *parent = nullptr);

    void setImage(const QImage *image);

Q_SIGNALS:
    void mouseDown(QPoint at);
    void mouseMove(QPoint at);
    void mouseUp(QPoint at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const QImage *m_image = nullptr;
};
