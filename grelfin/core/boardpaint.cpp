/*
 * Turns a window of table values into pixels and draws the squared grid, its labels and the
 * picture on a Canvas. fittedView widens the window to whole squares and finds the pixels per
 * square; the grid and the points are then placed from that one View, so they line up. Values grow
 * upwards and pixels downwards, so a y is subtracted from the base line, the pixel row of Ymin.
 * Points wrap at 16 bits, while grid lines are clamped.
 */
#include "boardpaint.h"

#include "canvas.h"
#include "pointtable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace grelfin {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Nearest(double v)
{
    // the default rounding mode rounds halves to even
    return std::nearbyint(v);
}

double Trunc(double v)
{
    return std::trunc(v);
}

// Keeps the low 16 bits of the whole part: 40000 becomes -25536. The remainder lies within 65536
// of zero, so the cast to int32_t is defined for any finite value; infinities and NaN give 0.
int16_t wrap16(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    // fmod keeps an integral value exact and congruent modulo 65536
    return static_cast<int16_t>(static_cast<int32_t>(std::fmod(std::trunc(v), 65536.0)));
}

// The same for 32 bits; the remainder may exceed int32_t, hence the step through int64_t.
int32_t wrap32(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0)));
}

// Stops at the ends of the range instead of wrapping: 40000 becomes 32767, so a far line stays on
// its own side.
int16_t clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int16_t pixelX(const View &view, double x, int margin)
{
    return wrap16(Nearest((x - view.Xmin) * view.Step + margin));
}

// Counts whole units only. With Ymin 0, Ymax 10, Step 20 and margin 24 the base line is 224, and
// pixelY puts y = 10 at 224 - 200 = 24, the margin.
int16_t baseLineY(const View &view, int margin)
{
    const int16_t height = wrap16(Trunc(view.Ymax - view.Ymin));
    return static_cast<int16_t>(height * view.Step + margin);
}

int16_t offsetY(const View &view, double y)
{
    return wrap16(Nearest((y - view.Ymin) * view.Step));
}

int16_t pixelY(const View &view, double y, int16_t baseLine)
{
    return static_cast<int16_t>(baseLine - offsetY(view, y));
}

double topLineValue(const View &view)
{
    return view.Ymin + wrap16(Trunc(view.Ymax - view.Ymin));
}

namespace {
// The far edge of a window from `low`, widened to whole squares; an edge
// already whole squares away stays as it is.
double wholeEdge(double low, double high)
{
    // From 0.5 to 3.2 is 2.7, so three squares and an edge of 3.5. An empty extent stays empty.
    const double squares = std::ceil(high - low);
    if (squares == high - low) {
        return high;
    }
    double edge = low + squares;
    // the sum may round below whole squares, which Trunc would cut to one less
    for (int i = 0; i < 4 && Trunc(edge - low) < squares; ++i) {
        edge = std::nextafter(edge, std::numeric_limits<double>::infinity());
    }
    return edge;
}
} // namespace

View fittedView(double xmin, double xmax, double ymin, double ymax, int surfaceWidth,
                int surfaceHeight, int margin)
{
    // The edges are widened before the step is found, so the step is fitted to the squares really
    // drawn.
    View view;
    view.Xmin = xmin;
    view.Xmax = wholeEdge(xmin, xmax);
    view.Ymin = ymin;
    view.Ymax = wholeEdge(ymin, ymax);
    view.Step = fittedStep(view.Xmax - view.Xmin, view.Ymax - view.Ymin, surfaceWidth,
                           surfaceHeight, margin);
    view.GridColumns = wrap16(Trunc(view.Xmax - view.Xmin));
    view.GridRows = wrap32(view.Ymax - view.Ymin);
    return view;
}

QRect pictureArea(const View &view, const PaintStyle &style)
{
    // the whole extent, though paintGrid draws at most 256 lines of it
    const int64_t step = view.Step;
    const int64_t right = int64_t(view.GridColumns) * step + style.margin;
    const int64_t bottom = int64_t(view.GridRows) * step + style.margin;
    // Room for a point on the border: half its square or half the pen, rounded up, whichever is
    // larger.
    const int reach = std::max(style.squareHalf, (style.pictureWidth + 1) / 2);
    return QRect(QPoint(style.margin - reach, style.margin - reach),
                 QPoint(clamp16(right + reach), clamp16(bottom + reach)));
}

// One decimal for a fractional value, none for a whole one, padded on the left to three
// characters: 2.25 gives "2.2" and 5 gives "  5".
QString labelText(double v)
{
    if (std::isfinite(v) && v != Trunc(v) && std::abs(v) < 1e14) {
        // + 0.0 turns a rounded -0.0 into 0.0
        const double tenths = Nearest(v * 10) / 10 + 0.0;
        return QString::number(tenths, 'f', 1).rightJustified(3, QLatin1Char(' '));
    }
    // Whole, very large and non-finite values come here. The cast to qint64 is made only below
    // 1e15; the rest are written with six significant digits.
    const double rounded = Nearest(v);
    QString text = std::isfinite(rounded) && std::abs(rounded) < 1e15
                       ? QString::number(static_cast<qint64>(rounded))
                       : QString::number(rounded, 'g', 6);
    return text.rightJustified(3, QLatin1Char(' '));
}

// The largest whole step at which both extents fit. For 10 by 8 units on 385 by 377 with margin
// 24, 36 fits across and 44 down, so 36.
int16_t fittedStep(double width, double height, int surfaceWidth, int surfaceHeight, int margin)
{
    const double across = Trunc((surfaceWidth - margin) / width);
    const double down = Trunc((surfaceHeight - margin) / height);
    const double step = std::min(across, down);
    // Less than one pixel per unit ends here as 0, and so does a NaN step, which "step <= 0" would
    // let through.
    if (!(step > 0)) {
        return 0;
    }
    return static_cast<int16_t>(std::min(step, 32767.0));
}

// The smallest 1, 2 or 5 times a power of ten whose lines are at least size pixels apart: for step
// 20 and size 50, 2 gives 40 and 5 gives 100, so 5.
int64_t labelSpacing(int64_t step, int size)
{
    if (step <= 0) {
        return std::numeric_limits<int64_t>::max();
    }
    // 1, 2, 5 times a power of ten; far beyond any grid of 256 lines
    for (int64_t power = 1; power <= 1'000'000'000'000; power *= 10) {
        for (const int64_t k : {power, 2 * power, 5 * power}) {
            if (k * step >= size) {
                return k;
            }
        }
    }
    return std::numeric_limits<int64_t>::max();
}

namespace {
// Texts of the lines 0..count of values first + sign x i.
QList<QString> lineTexts(double first, int sign, int count)
{
    QList<QString> texts;
    // Both ends count: n squares have n + 1 lines.
    for (int i = 0; i <= count; ++i) {
        texts.append(labelText(first + sign * i));
    }
    return texts;
}

// The labels of every spacing-th line, where the value's whole part is a
// multiple of spacing; place gives the corner of line i.
template <typename Place>
QList<GridLabel> labelled(const QList<QString> &texts, double first, int sign, int64_t spacing,
                          Place place)
{
    QList<GridLabel> labels;
    for (int i = 0; i < texts.size(); ++i) {
        const double v = first + sign * i;
        if (spacing == 1 || std::fmod(std::floor(v), double(spacing)) == 0) {
            labels.append({i, texts.at(i), place(i)});
        }
    }
    return labels;
}
} // namespace

GridLabels gridLabels(const View &view, const PaintStyle &style,
                      const std::function<int(const QString &)> &textWidth, int textHeight,
                      const QRect &visible)
{
    const int64_t step = view.Step;
    const int m = style.margin;
    GridLabels labels;

    // across, a label needs its width and a small gap before the next one
    const QList<QString> top = lineTexts(view.Xmin, 1, static_cast<uint8_t>(view.GridColumns));
    int widest = 0;
    // Labels that would start beyond the visible edge are not measured, so they cannot thin out
    // the ones in view.
    for (int c = 0; c < top.size() && c * step + m + style.labelShiftX <= visible.right(); ++c) {
        widest = std::max(widest, textWidth(top.at(c)));
    }
    const int gap = std::max(1, textHeight / 4);
    labels.top = labelled(top, view.Xmin, 1, labelSpacing(step, widest + gap), [&](int i) {
        const int64_t line = i * step + m;
        int64_t left = line + style.labelShiftX;
        const int width = textWidth(top.at(i));
        // A label running over the edge is moved back to end on it: with right() 384 and width 18,
        // a left of 370 becomes 367. Labels of lines outside the view stay put.
        if (line <= visible.right() && left + width > visible.right() + 1) {
            left = visible.right() + 1 - width;
        }
        return QPoint(clamp16(left), style.topLabelY);
    });

    // down, the height of its line of text
    const double topValue = topLineValue(view);
    const QList<QString> left = lineTexts(topValue, -1, static_cast<uint8_t>(view.GridRows));
    labels.left = labelled(left, topValue, -1, labelSpacing(step, textHeight), [&](int i) {
        const int64_t line = i * step + m;
        int64_t top = line + style.labelShiftY;
        if (line <= visible.bottom() && top + textHeight > visible.bottom() + 1) {
            top = visible.bottom() + 1 - textHeight;
        }
        return QPoint(style.leftLabelX, clamp16(top));
    });
    return labels;
}

void paintGrid(Canvas &canvas, const View &view, const PaintStyle &style)
{
    canvas.setPen(style.gridColour, 1);
    // The font has to be set before gridLabels, which measures its texts through this canvas.
    canvas.setFont(style.labelColour, style.labelPointSize);
    const GridLabels labels = gridLabels(
        view, style, [&](const QString &text) { return canvas.textWidth(text); },
        canvas.textHeight(), canvas.visibleArea());
    const int64_t step = view.Step;
    const int m = style.margin;

    const int columns = static_cast<uint8_t>(view.GridColumns);
    const int64_t lineBottom = step * view.GridRows + m;
    // Labels come in rising line order, at most one a line, so one iterator moving along with the
    // loop finds them all.
    auto label = labels.top.cbegin();
    for (int c = 0; c <= columns; ++c) {
        const double v = view.Xmin + c;
        const int64_t x = c * step + m;
        if (label != labels.top.cend() && label->line == c) {
            canvas.textOut(label->at.x(), label->at.y(), label->text);
            ++label;
        }
        // The axis colour needs a line at exactly 0; a window starting at -0.5 has none.
        canvas.setPen(v == 0 ? style.axisColour : style.gridColour, 1);
        canvas.moveTo(clamp16(x), m);
        canvas.lineTo(clamp16(x), clamp16(lineBottom));
    }

    const int rows = static_cast<uint8_t>(view.GridRows);
    const int64_t lineRight = int64_t(view.GridColumns) * step + m;
    label = labels.left.cbegin();
    const double topValue = topLineValue(view);
    for (int d = 0; d <= rows; ++d) {
        const double v = topValue - d;
        const int64_t y = d * step + m;
        if (label != labels.left.cend() && label->line == d) {
            canvas.textOut(label->at.x(), label->at.y(), label->text);
            ++label;
        }
        canvas.setPen(v == 0 ? style.axisColour : style.gridColour, 1);
        canvas.moveTo(m, clamp16(y));
        canvas.lineTo(clamp16(lineRight), clamp16(y));
    }
}

// Draws rows 1 to n. An empty marker draws a line from the previous point; any other moves there
// without drawing, which starts a new stroke, and "." also draws a square around the point.
void paintPoints(Canvas &canvas, const View &view, const PointTable &table, int n,
                 const PaintStyle &style)
{
    canvas.clipTo(pictureArea(view, style));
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
        if (marker == QLatin1String(".")) {
            canvas.rectangle(px - half, py - half, px + half, py + half);
        }
    }
    canvas.endClip();
}

} // namespace grelfin
