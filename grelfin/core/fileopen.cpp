/*
 * Opens regular files for reading and turns system error numbers or texts into short Russian
 * reasons. The type check runs on the open descriptor, not on the path, so the file checked is the
 * file later read. Both reason functions search one table and fall back to the system's own text.
 */
#include "fileopen.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grelfin {

namespace {
struct Reason
{
    int code;
    const char16_t *text;
};
constexpr Reason reasons[] = {
    {ENOENT, u"файл или папка не найдены"},
    {EACCES, u"нет доступа"},
    {EPERM, u"нет доступа"},
    {EROFS, u"диск доступен только для чтения"},
    {ENOSPC, u"на диске нет места"},
    {EDQUOT, u"на диске нет места"},
    {EISDIR, u"это папка"},
    {ENOTDIR, u"в пути вместо папки стоит файл"},
    {ENAMETOOLONG, u"слишком длинное имя"},
    {EIO, u"ошибка чтения или записи на диске"},
};
} // namespace

QString errnoReason(int code)
{
    for (const Reason &reason : reasons)
        if (reason.code == code)
            return QString::fromUtf16(reason.text);
    return qt_error_string(code);
}

QString systemReason(const QString &systemText)
{
    // The system's text may stand inside a longer message, so it is searched for, not compared;
    // the first match in table order wins.
    for (const Reason &reason : reasons)
        if (systemText.contains(qt_error_string(reason.code), Qt::CaseInsensitive))
            return QString::fromUtf16(reason.text);
    return systemText;
}

QString openRegularFile(QFile &file, const QString &path)
{
    // opened without blocking first, so a FIFO with no writer cannot hold us
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errnoReason(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // close() may overwrite errno, so the code is kept first.
        const int code = errno;
        ::close(fd);
        return errnoReason(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? errnoReason(EISDIR) : QStringLiteral("это не обычный файл");
    }
    // Only the open had to be non-blocking; later reads wait for data as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Once this succeeds, file owns the descriptor and closes it; until then each early return
    // must close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return systemReason(file.errorString());
    }
    return QString();
}

} // namespace grelfin
