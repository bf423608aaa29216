// Any bytes as a record waiting on this computer: the next open of base.mdb
// writes a readable one exactly once and forgets it; one it cannot read is set
// aside (never deleted) and nothing is written.

#include "results/resultsdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

int storedCount(ResultsConnection &c)
{
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Base")) || !q.next())
        std::abort();
    return q.value(0).toInt();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the database drivers are plugins, found by the application
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString pendingFolder = dir.filePath(QStringLiteral("pending"));
    QDir(tmp).removeRecursively();
    QDir(pendingFolder).removeRecursively();
    QDir().mkpath(tmp);
    QDir().mkpath(pendingFolder);
    qputenv("TMP", QFile::encodeName(tmp));
    {
        QFile file(QDir(pendingFolder).filePath(QStringLiteral("000000000000001-fuzz.rec")));
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ResultsDatabase db(dir.path());
    db.setPendingFolder(pendingFolder);
    const bool readable = db.pending().entries().size() == 1;
    for (int open = 0; open < 2; ++open) {
        ResultsConnection c;
        if (!db.open(c).isEmpty())
            std::abort(); // a fresh file always opens
        // a key the table already holds is not written twice
        if (storedCount(c) != (readable ? 1 : 0))
            std::abort();
        if (db.pendingCount() != 0)
            std::abort();
        if (db.pending().refused().size() != (readable ? 0 : 1))
            std::abort(); // an unreadable file is kept aside, not lost
    }
    return 0;
}
