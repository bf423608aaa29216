// Any bytes read as a point table file without a crash; the triples read
// write back and read again to the same triples.

#include "kptfile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    grelfin::kpt::Contents first;
    if (!grelfin::kpt::read(&in, &first).isEmpty())
        std::abort(); // a buffer never fails to read
    if (first.triples.size() > grelfin::kpt::MaxTriples) {
        std::abort();
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!grelfin::kpt::write(&out, first.triples).isEmpty()) {
        std::abort();
    }
    out.close();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    grelfin::kpt::Contents second;
    if (!grelfin::kpt::read(&again, &second).isEmpty() || second.triples != first.triples ||
        second.truncated) {
        std::abort();
    }
    return 0;
}
