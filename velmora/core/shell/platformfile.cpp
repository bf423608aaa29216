#include "platformfile.h"

#include <QFileDevice>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platformfile {

bool syncToDisk(QFileDevice &file)
{
    if (!file.flush()) {
        return false;
    }
    const int fd = file.handle();
    if (fd < 0) {
        return false;
    }
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#elif defined(Q_OS_MACOS)
    return ::fsync(fd) == 0;
#else
    // the data and the size; the time stamps may follow later
    return ::fdatasync(fd) == 0;
#endif
}

} // namespace platformfile
