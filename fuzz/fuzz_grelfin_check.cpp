// Any bytes read as a reference picture and checked without a crash: a
// picture matches itself, drawn either way round, line for line.

#include "kptfile.h"
#include "segmentcheck.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace grelfin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    kpt::Contents read;
    (void)kpt::read(&in, &read); // a buffer never fails to read

    QList<segmentcheck::Row> rows;
    for (qsizetype i = 0; i + 1 < read.triples.size(); ++i) {
        const kpt::Triple &t = read.triples.at(i);
        rows.append({t.x2 / 2.0, t.y2 / 2.0, kpt::markerText(t.marker)});
    }
    const QList<segmentcheck::Segment> lines = segmentcheck::segments(rows);
    QList<segmentcheck::Segment> turned;
    for (const segmentcheck::Segment &s : lines)
        turned.append(segmentcheck::segment(s.b, s.a));

    const segmentcheck::Result same = segmentcheck::compare(lines, turned);
    if (same.matched() != lines.size() || same.expected() != lines.size() || same.surplus() != 0)
        std::abort();
    const segmentcheck::Result none = segmentcheck::compare(lines, {});
    if (none.matched() != 0 || none.expected() != lines.size())
        std::abort();
    const View view = segmentcheck::checkView(same, 385, 377, 24);
    if (!(view.Xmax > view.Xmin) || !(view.Ymax > view.Ymin) || view.Step < 0)
        std::abort();
    return 0;
}
