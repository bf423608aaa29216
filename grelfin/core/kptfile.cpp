/*
 * Converts table rows into 6-byte triples and moves those triples to and from disk. For saving,
 * triplesForTable builds and checks the list before save opens anything, and save hands it to
 * write inside a QSaveFile. For loading, load opens the file and read rebuilds the list. Each step
 * that can fail returns a Russian message, with "" for success, so callers must test for an empty
 * string.
 */
#include "kptfile.h"

#include "fileopen.h"
#include "pointtable.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace grelfin::kpt {

namespace {
// The doubled value cut toward zero, or false when 16 bits cannot hold it.
bool halfUnits(double value, int16_t *out)
{
    // Cutting goes toward zero on both sides: 1.74 becomes 3 and -1.74 becomes -3. It precedes the
    // range test, so 16383.9 still fits, as 32767.
    const double doubled = std::trunc(2.0 * value);
    // The condition is negated so that NaN, which fails every comparison, is refused too.
    if (!(doubled >= -32768.0 && doubled <= 32767.0)) {
        return false;
    }
    *out = static_cast<int16_t>(doubled);
    return true;
}

QString rangeProblem(int row, const QString &axis, const QString &text)
{
    // Axis and text go into one arg call, so a "%3" typed in the cell is not taken for a
    // placeholder.
    return QStringLiteral("Строка %1: %2 = «%3» нельзя записать в файл .kpt "
                          "(допустимы значения от -16384.0 до 16383.5). Файл не записан.")
        .arg(row)
        .arg(axis, text.trimmed());
}
} // namespace

int16_t markerCode(const QString &marker)
{
    if (marker.isEmpty()) {
        return 0;
    }
    if (marker == QLatin1String(".")) {
        return 2;
    }
    return 1;
}

// Not a full inverse of markerCode: a marker "x" is stored as 1 and comes back as "+".
QString markerText(int16_t code)
{
    switch (code) {
    case 0:
        return QString();
    case 2:
        return QStringLiteral(".");
    default:
        return QStringLiteral("+");
    }
}

// With n = 3 and row 2 marked "-", the list holds rows 1, 3 and the closing row 4. A failure at
// any row empties the list, so no partial table can be passed on to save.
QString triplesForTable(const PointTable &table, int n, QList<Triple> *triples)
{
    triples->clear();
    for (int row = 1; row <= n + 1; ++row) {
        const bool closing = row == n + 1;
        const QString marker = table.marker(row);
        if (!closing && marker == QLatin1String("-")) {
            continue;
        }
        Triple t;
        t.marker = markerCode(marker);
        // The closing row's X cell is never examined; t.x2 keeps its default 0, and whatever
        // stands there cannot stop a save.
        if (!closing && !halfUnits(table.x(row), &t.x2)) {
            triples->clear();
            return rangeProblem(row, QStringLiteral("X"), table.cell(row, 0));
        }
        if (!halfUnits(table.y(row), &t.y2)) {
            triples->clear();
            return rangeProblem(row, QStringLiteral("Y"), table.cell(row, 1));
        }
        triples->append(t);
    }
    return QString();
}

QString write(QIODevice *device, const QList<Triple> &triples)
{
    QByteArray bytes;
    bytes.reserve(triples.size() * TripleBytes);
    for (const Triple &t : triples) {
        // This field order must match the offsets 0, 2 and 4 in read. The low byte goes first on
        // any machine, so 3 is stored as 03 00.
        for (int16_t field : {t.x2, t.y2, t.marker}) {
            char two[2];
            qToLittleEndian<int16_t>(field, two);
            bytes.append(two, 2);
        }
    }
    if (device->write(bytes) != bytes.size()) {
        return QStringLiteral("Ошибка записи файла: %1").arg(systemReason(device->errorString()));
    }
    return QString();
}

QString save(const QString &path, const QList<Triple> &triples)
{
    // unbuffered: a short write (full disk) shows in the count instead of
    // being lost in the flush at commit, which would keep a cut file
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("Не удалось создать файл «%1»: %2")
            .arg(path, systemReason(file.errorString()));
    }
    const QString failure = write(&file, triples);
    if (!failure.isEmpty()) {
        // Discards the temporary file that QSaveFile has been writing, so the target is not
        // replaced.
        file.cancelWriting();
        return failure;
    }
    // The target is replaced only here, so a save can still fail after all bytes were written.
    if (!file.commit()) {
        return QStringLiteral("Не удалось записать файл «%1»: %2")
            .arg(path, systemReason(file.errorString()));
    }
    return QString();
}

// A file of 14 bytes gives two triples and sets truncated, yet returns "". Callers therefore have
// to look at the flags as well as the message.
QString read(QIODevice *device, Contents *contents)
{
    Contents &result = *contents;
    result = Contents();
    for (;;) {
        char bytes[TripleBytes];
        const qint64 got = device->read(bytes, TripleBytes);
        if (got < 0) {
            return QStringLiteral("Ошибка чтения файла: %1")
                .arg(systemReason(device->errorString()));
        }
        if (got == 0) {
            // The bytes ended exactly between two triples, so neither flag is set.
            return QString();
        }
        if (got < TripleBytes) {
            // a short read may still be followed by more bytes on a slow device
            qint64 more = got;
            while (more < TripleBytes) {
                const qint64 next = device->read(bytes + more, TripleBytes - more);
                if (next <= 0) {
                    break;
                }
                more += next;
            }
            if (more < TripleBytes) {
                result.truncated = true;
                return QString();
            }
        }
        // Tested only once another whole triple has been read: exactly 256 triples pass unflagged,
        // and the 257th sets tooLong and is dropped.
        if (result.triples.size() == MaxTriples) {
            result.tooLong = true;
            return QString();
        }
        result.triples.append({qFromLittleEndian<int16_t>(bytes),
                               qFromLittleEndian<int16_t>(bytes + 2),
                               qFromLittleEndian<int16_t>(bytes + 4)});
    }
}

// A failed open also resets *contents, so triples from an earlier load cannot be mistaken for this
// file's.
QString load(const QString &path, Contents *contents)
{
    QFile file;
    const QString reason = openRegularFile(file, path);
    if (!reason.isEmpty()) {
        *contents = Contents();
        return QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, reason);
    }
    const QString error = read(&file, contents);
    file.close();
    return error;
}

} // namespace grelfin::kpt
