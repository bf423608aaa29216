/*
 * Draws the eight score bands as equal columns and tells which column a point lies in. Draw and
 * BandAt each divide the area they are given by eight, so a click finds the right band only if
 * both get the same rectangle. Bar heights are relative to the largest count, and the painter's
 * state is put back at the end.
 */
#include "bandchart.h"

#include "resultsummary.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace bandchart {

namespace {

QRectF column(const QRectF &area, int band)
{
    const double width = area.width() / 8.0;
    // Bands count from 1: in an area 800 wide starting at 0, band 3 spans 200 to 300.
    return QRectF(area.left() + width * (band - 1), area.top(), width, area.height());
}

} // namespace

QColor Colour(int band)
{
    // hue from red (0) to green (120)
    return QColor::fromHsv(int((band - 1) * 120 / 7), 170, 220);
}

void Draw(QPainter &painter, const QRectF &area, const std::array<int, 8> &counts)
{
    painter.save();
    const QFont font = painter.font();
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.height();
    const double top = area.top() + line * 1.2;     // room for the counts
    const double base = area.bottom() - line * 1.4; // room for the ranges
    // At least 1, so a chart with no results does not divide zero by zero when the bar heights are
    // worked out.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));

    painter.setPen(QPen(Qt::black, 0));
    // the range labels shrink rather than run into each other on a narrow chart
    QFont labelFont = painter.font();
    double widest = 0;
    for (int band = 1; band <= 8; ++band) {
        widest = std::max(widest, metrics.horizontalAdvance(resultsummary::BandLabel(band)));
    }
    const double room = area.width() / 8.0 * 0.92;
    // If the widest label takes 92 and the room is 46, the point size is halved. A font sized in
    // pixels reports a point size of -1 and keeps its size.
    if (widest > room && labelFont.pointSizeF() > 0) {
        labelFont.setPointSizeF(labelFont.pointSizeF() * room / widest);
    }
    for (int band = 1; band <= 8; ++band) {
        const QRectF col = column(area, band);
        const double margin = col.width() * 0.15;
        const int count = counts[size_t(band - 1)];
        const double height = (base - top) * count / most;
        const QRectF bar(col.left() + margin, base - height, col.width() - 2 * margin, height);
        if (count > 0) {
            painter.fillRect(bar, Colour(band));
        }
        painter.drawRect(bar);
        painter.drawText(QRectF(col.left(), bar.top() - line * 1.2, col.width(), line * 1.2),
                         Qt::AlignHCenter | Qt::AlignBottom, QString::number(count));
        painter.setFont(labelFont);
        painter.drawText(QRectF(col.left(), base, col.width(), line * 1.4),
                         Qt::AlignHCenter | Qt::AlignVCenter, resultsummary::BandLabel(band));
        painter.setFont(font);
    }
    painter.drawLine(QPointF(area.left(), base), QPointF(area.right(), base));
    painter.restore();
}

int BandAt(const QRectF &area, const QPointF &point)
{
    if (!area.contains(point) || area.width() <= 0) {
        return 0;
    }
    // The right edge counts as inside the area, and there the quotient is 8, giving band 9; the
    // clamp brings it back to 8.
    const int band = 1 + int((point.x() - area.left()) / (area.width() / 8.0));
    return std::clamp(band, 1, 8);
}

} // namespace bandchart
