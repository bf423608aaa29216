// Any bytes load without a crash, from memory and through a file alike;
// what loads writes back and loads again to the same document, but for the
// blanks ending a value cut at a ";" (the write form has no way to keep them).

#include "documents/clsINI.h"

#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

namespace {

QString trimEndBlanks(QString s)
{
    while (s.endsWith(u' ')) {
        s.chop(1);
    }
    return s;
}

void require(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    clsINI first;
    first.loadBytes(input);
    const QByteArray written = first.toBytes();

    // the same bytes through a path, read in pieces
    static QTemporaryFile file; // removed at exit
    require(file.isOpen() || file.open());
    require(file.resize(0) && file.seek(0) && file.write(input) == input.size() && file.flush());
    clsINI fromFile;
    fromFile.setFileName(file.fileName());
    require(fromFile.SectionsCount() == first.SectionsCount());
    require(fromFile.toBytes() == written);

    clsINI second;
    second.loadBytes(written);
    require(second.SectionsCount() == first.SectionsCount());
    for (int32_t s = 1; s <= first.SectionsCount(); ++s) {
        const QString name = first.SectionName(s);
        require(second.SectionName(s) == name);
    }
    // keys are compared through the first section of each name, as lookups see them
    for (int32_t s = 1; s <= first.SectionsCount(); ++s) {
        const QString name = first.SectionName(s);
        const int32_t count = first.ValuesCount(name);
        require(second.ValuesCount(name) == count);
        for (int32_t k = 1; k <= count; ++k) {
            const QString key = first.ValueName(name, k);
            require(second.ValueName(name, k) == key);
            require(second.Value(name, key) == trimEndBlanks(first.Value(name, key)));
        }
    }
    // the second write is a fixed point
    clsINI third;
    third.loadBytes(second.toBytes());
    require(third.toBytes() == second.toBytes());
    return 0;
}
