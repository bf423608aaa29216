// Checking a picture against a reference, segment by segment.
#pragma once

#include "boardpaint.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace grelfin {

class PointTable;

// Checking a pupil's picture against a reference, line by line. A segment is
// a line the pen draws between two consecutive points: a point with an empty
// marker is joined to the one before it; any other marker lifts the pen.
namespace segmentcheck {

struct Row
{
    double x = 0;
    double y = 0;
    QString marker;
};

// A drawn line; its ends are ordered, so the direction it was drawn in does
// not matter.
struct Segment
{
    QPointF a;
    QPointF b;
    bool operator==(const Segment &) const = default;
};

Segment segment(QPointF from, QPointF to);

// The distinct lines of a list of rows. The first row draws nothing (on the
// board its line would start at a grid corner, not at a point of the
// picture), and neither does a point joined to itself.
QList<Segment> segments(const QList<Row> &rows);

// Rows 1..n of the table, from the cell values.
QList<Row> tableRows(const PointTable &table, int n);

// The points of a ".kpt" file read whole, as loading would put them into the
// table: "" on success, else a Russian message and no rows. A damaged file
// is refused, since a part of a reference would mark good lines as extra.
[[nodiscard]] QString loadReference(const QString &path, QList<Row> *rows);

struct Result
{
    QList<Segment> matching; // in both pictures
    QList<Segment> missing;  // in the reference only
    QList<Segment> extra;    // in the pupil's picture only

    int matched() const { return int(matching.size()); }
    int expected() const { return int(matching.size() + missing.size()); }
    int surplus() const { return int(extra.size()); }
};

Result compare(const QList<Segment> &reference, const QList<Segment> &pupil);

// "Совпало отрезков: N из M, лишних: K"
QString summary(const Result &result);

// The board's window for both pictures, fitted as the board fits a table:
// every end point and the origin inside, the board's own step.
View checkView(const Result &result, int boardWidth, int boardHeight, int margin);

QColor missingColour(); // green
QColor extraColour();   // red

// The board in check mode: grid, matching lines in the picture's colour,
// missing ones green and dashed, extra ones red.
void paintCheck(QPainter &painter, const View &view, const Result &result, int boardWidth,
                int boardHeight);

} // namespace segmentcheck
} // namespace grelfin
