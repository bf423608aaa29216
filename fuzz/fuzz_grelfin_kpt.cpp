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
    const grelfin::kpt::ReadResult first = grelfin::kpt::read(&in);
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
    const grelfin::kpt::ReadResult second = grelfin::kpt::read(&again);
    if (second.triples != first.triples || second.truncated) {
        std::abort();
    }
    return 0;
}
