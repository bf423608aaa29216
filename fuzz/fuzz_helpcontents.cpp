// Any bytes as the help's contents or index (a sitemap list) read without a
// crash, into a tree that ends.

#include "shell/helpcontents.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QList<helpcontents::Entry> &entries, int depth)
{
    if (depth > 10000)
        std::abort();
    for (const helpcontents::Entry &e : entries)
        check(e.children, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    check(helpcontents::parse(html), 0);
    return 0;
}
