/*
 * Maps table coordinates to pixels and paints the grid and the point rows through a Canvas. A View
 * gives the window and the pixels per unit, a PaintStyle the margin, colours and label offsets.
 * Point positions go through 16-bit values that wrap, while grid lines are computed in 64 bits and
 * clamped. The painting functions keep no state of their own, but paintPoints continues from
 * wherever the canvas pen stands.
 */
#include "boardpaint.h"

#include "canvas.h"
#include "pointtable.h"

#include <algorithm>
#include <cmath>

namespace grelfin {

double Nearest(double v)
{
    // the default rounding mode rounds halves to even
    return std::nearbyint(v);
}

double Trunc(double v)
{
    return std::trunc(v);
}

// The fraction is dropped first, then the value wraps: 40000 becomes 40000 - 65536 = -25536. After
// fmod the value lies within ±65535, so the int32_t cast cannot overflow.
int16_t wrap16(double v)
{
    if (!std::isfinite(v))
        return 0;
    // fmod keeps an integral value exact and congruent modulo 65536
    return static_cast<int16_t>(static_cast<int32_t>(std::fmod(std::trunc(v), 65536.0)));
}

int16_t clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// In the default view x = 0 lands at (0 + 8) * 22 + 24 = 200.
int16_t pixelX(const View &view, double x, int margin)
{
    return wrap16(Nearest((x - view.Xmin) * view.Step + margin));
}

// The pixel row of the bottom edge. The height is cut to whole units before scaling, so the
// default view gives 16 * 22 + 24 = 376.
int16_t baseLineY(const View &view, int margin)
{
    const int16_t height = wrap16(Trunc(view.Ymax - view.Ymin));
    return static_cast<int16_t>(height * view.Step + margin);
}

int16_t offsetY(const View &view, double y)
{
    return wrap16(Nearest((y - view.Ymin) * view.Step));
}

// Pixel rows grow downward, so the offset is subtracted: y = 0 in the default view gives 376 - 176
// = 200.
int16_t pixelY(const View &view, double y, int16_t baseLine)
{
    return static_cast<int16_t>(baseLine - offsetY(view, y));
}

QString labelText(double v)
{
    // Going through an integer also drops the sign of a negative zero, so -0.3 is labelled "0".
    // The 1e15 bound keeps that cast in range.
    const double rounded = Nearest(v);
    QString text = std::isfinite(rounded) && std::abs(rounded) < 1e15
                       ? QString::number(static_cast<qint64>(rounded))
                       : QString::number(rounded, 'g', 6);
    return text.rightJustified(3, QLatin1Char(' '));
}

int16_t fittedStep(double width, double height, int surfaceWidth, int surfaceHeight, int margin)
{
    const double across = Trunc((surfaceWidth - margin) / width);
    const double down = Trunc((surfaceHeight - margin) / height);
    const double step = std::min(across, down);
    // The negated test catches a NaN step as well as zero and negative ones.
    if (!(step > 0))
        return 0;
    return static_cast<int16_t>(std::min(step, 32767.0));
}

void paintGrid(Canvas &canvas, const View &view, const PaintStyle &style)
{
    canvas.setPen(style.gridColour, 1);
    canvas.setFont(style.labelColour, style.labelPointSize);
    const int64_t step = view.Step;
    const int m = style.margin;

    // Only the line count is cut to 8 bits; the length of the horizontal lines below uses the full
    // GridColumns. With 256 columns c stops at 0 and one vertical line is drawn.
    const int columns = static_cast<uint8_t>(view.GridColumns);
    const int64_t lineBottom = step * view.GridRows + m;
    for (int c = 0; c <= columns; ++c) {
        const double v = view.Xmin + c;
        const int64_t x = c * step + m;
        canvas.textOut(clamp16(x + style.labelShiftX), style.topLabelY, labelText(v));
        // The axis colour needs an exact zero: Xmin = -8 reaches it at c = 8, Xmin = -7.5 never
        // does.
        canvas.setPen(v == 0 ? style.axisColour : style.gridColour, 1);
        canvas.moveTo(clamp16(x), m);
        canvas.lineTo(clamp16(x), clamp16(lineBottom));
    }

    const int rows = static_cast<uint8_t>(view.GridRows);
    const int64_t lineRight = int64_t(view.GridColumns) * step + m;
    for (int d = 0; d <= rows; ++d) {
        // Rows run from the top edge down, so labels start at Ymax and decrease.
        const double v = view.Ymax - d;
        const int64_t y = d * step + m;
        canvas.textOut(style.leftLabelX, clamp16(y + style.labelShiftY), labelText(v));
        canvas.setPen(v == 0 ? style.axisColour : style.gridColour, 1);
        canvas.moveTo(m, clamp16(y));
        canvas.lineTo(clamp16(lineRight), clamp16(y));
    }
}

void paintPoints(Canvas &canvas, const View &view, const PointTable &table, int n,
                 const PaintStyle &style)
{
    canvas.setPen(style.pictureColour, style.pictureWidth);
    const int16_t base = baseLineY(view, style.margin);
    const int half = style.squareHalf;
    for (int r = 1; r <= n; ++r) {
        const QString marker = table.marker(r);
        const int16_t px = pixelX(view, table.x(r), style.margin);
        const int16_t py = pixelY(view, table.y(r), base);
        if (marker.isEmpty()) {
            canvas.lineTo(px, py);
            continue;
        }
        canvas.moveTo(px, py);
        if (marker == QLatin1String("."))
            canvas.rectangle(px - half, py - half, px + half, py + half);
    }
}

} // namespace grelfin
