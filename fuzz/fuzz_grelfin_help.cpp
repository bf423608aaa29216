// Any bytes load as a help file without a crash; every page can be walked
// and split into its colour runs.

#include "help3.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    help3 help;
    (void)help.LoadHelpTopic(&in); // a refused file is as good an input as a read one
    if (help.HelpLines.size() > help3::MaxLines) {
        std::abort();
    }
    QColor colour = Qt::black;
    int pages = 0;
    do {
        for (const QString &line : help.pageLines()) {
            if (line.size() > help3::MaxLineLength) {
                std::abort();
            }
            help3::splitRuns(line, colour);
        }
        if (++pages > help3::MaxLines) {
            std::abort(); // paging must end
        }
    } while (help.Forward());
    while (help.Back()) {
    }
    if (help.HelpPage != 0) {
        std::abort();
    }
    return 0;
}
