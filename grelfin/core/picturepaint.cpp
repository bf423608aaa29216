/*
 * Paints the board onto a given painter, or into a new image a whole number of times its size, and
 * finds the millimetre scale at which it fits a page. boardImage leaves the drawing to paintBoard,
 * and unitMillimetres measures each candidate scale with trueSize.
 */
#include "picturepaint.h"

#include "canvas.h"
#include "drawing.h"
#include "worksheet.h"

#include <QPainter>

namespace grelfin::picturepaint {

void paintBoard(QPainter &painter, double scale, double deviceDpi, const View &view,
                const PointTable &table, int n)
{
    painter.save();
    painter.scale(scale, scale);
    // Set after the scaling, so the rectangle is in board pixels and grows with the picture;
    // restore() undoes both.
    painter.setClipRect(QRect(0, 0, Drawing::BoardWidth, Drawing::BoardHeight));
    Canvas canvas(painter);
    // fonts take the device's resolution; the board's labels are sized at 96 dpi
    canvas.setFontScale(BoardDpi / deviceDpi);
    canvas.clear(0, 0, Drawing::BoardWidth, Drawing::BoardHeight);
    const PaintStyle style = PaintStyle::board();
    paintGrid(canvas, view, style);
    paintPoints(canvas, view, table, n, style);
    painter.restore();
}

QImage boardImage(const View &view, const PointTable &table, int n, int factor)
{
    QImage image(Drawing::BoardWidth * factor, Drawing::BoardHeight * factor, QImage::Format_RGB32);
    // the board's own resolution, so labels are measured as on the board
    const int perMetre = qRound(BoardDpi / 0.0254);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintBoard(painter, factor, BoardDpi, view, table, n);
    // Ends the painting before the image is returned, so no painter is still attached to it.
    painter.end();
    return image;
}

int unitMillimetres(int step)
{
    if (step <= 0) {
        return 0;
    }
    // The borders leave 180 by 267 mm, and both sides must fit.
    return worksheet::largestUnitMm([step](int mm) {
        const QSizeF size = trueSize(step, mm);
        return size.width() <= PageWidthMm - 2 * BorderMm &&
               size.height() <= PageHeightMm - 2 * BorderMm;
    });
}

QSizeF trueSize(int step, int unitMm)
{
    if (step <= 0) {
        return QSizeF();
    }
    // At step 40 and 10 mm per unit, one board pixel is 0.25 mm.
    return QSizeF(double(Drawing::BoardWidth) * unitMm / step,
                  double(Drawing::BoardHeight) * unitMm / step);
}

} // namespace grelfin::picturepaint
