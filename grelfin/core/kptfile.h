// The ".kpt" point table file: its triples, reading and writing.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QIODevice;

namespace grelfin {

class PointTable;

// The ".kpt" point table file: no header, a sequence of triples of 16-bit
// signed little-endian integers (X x 2, Y x 2 truncated toward zero, marker
// code). The last triple of a file is the trailer and holds no point.
namespace kpt {

struct Triple
{
    int16_t x2 = 0;
    int16_t y2 = 0;
    int16_t marker = 0;
    bool operator==(const Triple &) const = default;
};

inline constexpr int MaxTriples = 256; // 255 points and the trailer
inline constexpr int TripleBytes = 6;

// Marker code of a marker text: 0 empty, 2 ".", 1 anything else.
int16_t markerCode(const QString &marker);
// Marker text of a code read back: "" for 0, "." for 2, "+" for any other.
QString markerText(int16_t code);

// The triples a table of n points is saved as: rows 1..n except those marked
// exactly "-", then always the trailer from the closing row n + 1 (X 0, its
// Y cell, its marker code, a "-" marker counting as any other non-empty one).
// "" with them in *triples; a value whose doubled, truncated value does not
// fit 16 bits gives a Russian message naming the row and no triples.
[[nodiscard]] QString triplesForTable(const PointTable &table, int n, QList<Triple> *triples);

// Writes the triples to an open device; "" on success or a Russian message.
[[nodiscard]] QString write(QIODevice *device, const QList<Triple> &triples);
// Writes the whole file atomically; on any failure the old file stays as it was.
[[nodiscard]] QString save(const QString &path, const QList<Triple> &triples);

struct Contents
{
    QList<Triple> triples;  // the whole triples read, at most MaxTriples
    bool truncated = false; // the file ended inside a triple
    bool tooLong = false;   // the file held more than MaxTriples triples
};
// Reads from an open device up to its end into *contents: "" when the device
// could be read, else a Russian message; what was read before stays.
[[nodiscard]] QString read(QIODevice *device, Contents *contents);
// Opens, reads and closes the file; the message names a file that cannot be opened.
[[nodiscard]] QString load(const QString &path, Contents *contents);

} // namespace kpt
} // namespace grelfin
