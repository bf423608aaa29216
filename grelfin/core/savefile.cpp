#include "savefile.h"

#include "fileopen.h"

#include <QSaveFile>

namespace grelfin {

QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // unbuffered: a short write shows in its count, not only in the flush at
    // commit; each step is checked, the commit too
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return systemReason(file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = systemReason(file.errorString());
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) {
        return systemReason(file.errorString());
    }
    return QString();
}

} // namespace grelfin
