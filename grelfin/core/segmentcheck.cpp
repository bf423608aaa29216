/*
 * Compares two drawings as sets of line segments and paints the outcome. The pupil's table and the
 * reference file are both brought to the same kind of rows, by tableRows and loadReference, and
 * segments turns rows into a sorted list without repeats. compare divides two such lists into
 * matching, missing and extra segments; checkView then fits a view around all three, and
 * paintCheck draws them in it. Matching depends on segment() having put the ends of each line in a
 * fixed order.
 */
#include "segmentcheck.h"

#include "canvas.h"
#include "kptfile.h"
#include "pointtable.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <tuple>

namespace grelfin::segmentcheck {

namespace {
// Orders segments by all four coordinates. Sorting and searching must use this same order, or the
// binary search would miss segments.
auto key(const Segment &s)
{
    return std::make_tuple(s.a.x(), s.a.y(), s.b.x(), s.b.y());
}

bool before(const Segment &l, const Segment &r)
{
    return key(l) < key(r);
}

bool contains(const QList<Segment> &sorted, const Segment &s)
{
    return std::binary_search(sorted.begin(), sorted.end(), s, before);
}
} // namespace

Segment segment(QPointF from, QPointF to)
{
    // The end with the smaller x comes first, or the smaller y when the x are equal. A line from
    // (3,1) to (1,2) thus equals one drawn from (1,2) to (3,1).
    const bool ordered = std::make_pair(from.x(), from.y()) <= std::make_pair(to.x(), to.y());
    return ordered ? Segment{from, to} : Segment{to, from};
}

QList<Segment> segments(const QList<Row> &rows)
{
    QList<Segment> list;
    // Row i stands for the line from row i-1 to it, so the first row gives none. A row with a
    // marker is not joined to the one before it, but the next row may still start from it.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (!rows[i].marker.isEmpty()) {
            continue;
        }
        const QPointF from(rows[i - 1].x, rows[i - 1].y);
        const QPointF to(rows[i].x, rows[i].y);
        // Coordinates are compared one by one because QPointF's own == allows a small tolerance. A
        // repeated point has no length and gives no segment.
        if (from.x() == to.x() && from.y() == to.y()) {
            continue;
        }
        list.append(segment(from, to));
    }
    // a line drawn twice is still one line of the picture
    std::sort(list.begin(), list.end(), before);
    // unique removes only equal neighbours, so it needs the sorting before it.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QList<Row> tableRows(const PointTable &table, int n)
{
    QList<Row> rows;
    n = std::clamp(n, 0, int(PointTable::Rows));
    for (int r = 1; r <= n; ++r) {
        rows.append({table.x(r), table.y(r), table.marker(r)});
    }
    return rows;
}

QString loadReference(const QString &path, QList<Row> *rows)
{
    // Cleared first and filled only after all checks, so on an error the caller is left with an
    // empty list.
    rows->clear();
    kpt::Contents read;
    if (const QString error = kpt::load(path, &read); !error.isEmpty()) {
        return error;
    }
    const QString name = QDir::toNativeSeparators(QFileInfo(path).fileName());
    if (read.truncated) {
        return QStringLiteral("Файл образца \"%1\" обрывается внутри записи точки, "
                              "проверить по нему нельзя.")
            .arg(name);
    }
    if (read.tooLong) {
        return QStringLiteral("В файле образца \"%1\" больше 255 точек, проверить по нему "
                              "нельзя.")
            .arg(name);
    }
    // the last triple is the trailer, not a point
    for (qsizetype i = 0; i + 1 < read.triples.size(); ++i) {
        const kpt::Triple &t = read.triples.at(i);
        // The file's numbers are in half units: 5 becomes 2.5. Dividing by 2.0 keeps the half.
        rows->append({t.x2 / 2.0, t.y2 / 2.0, kpt::markerText(t.marker)});
    }
    return QString();
}

Result compare(const QList<Segment> &reference, const QList<Segment> &pupil)
{
    // Works on sorted copies without repeats, so the caller's lists may come in any order and stay
    // unchanged. The ends within a segment are not swapped here; that must already be done.
    QList<Segment> ref = reference;
    QList<Segment> own = pupil;
    std::sort(ref.begin(), ref.end(), before);
    ref.erase(std::unique(ref.begin(), ref.end()), ref.end());
    std::sort(own.begin(), own.end(), before);
    own.erase(std::unique(own.begin(), own.end()), own.end());

    Result result;
    // Each reference segment lands in exactly one of the two lists, so together they have as many
    // entries as ref.
    for (const Segment &s : ref) {
        (contains(own, s) ? result.matching : result.missing).append(s);
    }
    for (const Segment &s : own) {
        if (!contains(ref, s)) {
            result.extra.append(s);
        }
    }
    return result;
}

QString summary(const Result &result)
{
    return QStringLiteral("Совпало отрезков: %1 из %2, лишних: %3")
        .arg(result.matched())
        .arg(result.expected())
        .arg(result.surplus());
}

} // namespace grelfin::segmentcheck

namespace grelfin::segmentcheck {

QColor missingColour()
{
    return QColor(0, 128, 0);
}

QColor extraColour()
{
    return QColor(255, 0, 0);
}

View checkView(const Result &result, int boardWidth, int boardHeight, int margin)
{
    // Starting from zero keeps the origin in view: x values from 3 to 5 give the range 0 to 5. An
    // empty result ends up with 0 to 1 both ways.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (const QList<Segment> *list : {&result.matching, &result.missing, &result.extra}) {
        for (const Segment &s : *list) {
            for (const QPointF &p : {s.a, s.b}) {
                xmin = std::min(xmin, p.x());
                xmax = std::max(xmax, p.x());
                ymin = std::min(ymin, p.y());
                ymax = std::max(ymax, p.y());
            }
        }
    }
    // a picture on one line through the origin still gets a square of room
    if (xmax == xmin) {
        xmax = xmin + 1;
    }
    if (ymax == ymin) {
        ymax = ymin + 1;
    }
    return fittedView(xmin, xmax, ymin, ymax, boardWidth, boardHeight, margin);
}

void paintCheck(QPainter &painter, const View &view, const Result &result, int boardWidth,
                int boardHeight)
{
    const PaintStyle style = PaintStyle::board();
    {
        // The Canvas lives only in this block, so it is gone before the painter is used directly.
        Canvas canvas(painter);
        canvas.clear(0, 0, boardWidth, boardHeight);
        paintGrid(canvas, view, style);
    }
    const int16_t base = baseLineY(view, style.margin);
    painter.save();
    // Intersecting narrows a clip the caller may have set instead of replacing it; restore()
    // brings the old one back.
    painter.setClipRect(pictureArea(view, style), Qt::IntersectClip);
    const auto draw = [&](const QList<Segment> &list, const QColor &colour, Qt::PenStyle dash) {
        QPen pen(colour, style.pictureWidth, dash, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        for (const Segment &s : list) {
            // Both ends go through the view and margin used for the grid, so the lines match its
            // squares.
            painter.drawLine(
                QPoint(pixelX(view, s.a.x(), style.margin), pixelY(view, s.a.y(), base)),
                QPoint(pixelX(view, s.b.x(), style.margin), pixelY(view, s.b.y(), base)));
        }
    };
    // Matching lines go first, so the coloured ones lie over them where they cross.
    draw(result.matching, style.pictureColour, Qt::SolidLine);
    draw(result.extra, extraColour(), Qt::SolidLine);
    // drawn last, so a missing line stays visible where an extra one crosses it
    draw(result.missing, missingColour(), Qt::DashLine);
    painter.restore();
}

} // namespace grelfin::segmentcheck
