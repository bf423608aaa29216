// Opening outside files, and the system's reasons in Russian.
// Mirrors velmora/core/shell/systemreason.cpp in the table of errno texts; a
// change to the table belongs there too.

// mirror: own {
#include "fileopen.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// mirror: }
#include <cerrno>

namespace grelfin {

namespace {

struct Known
{
    int error;
    const char16_t *russian;
};

// errno values and what a pupil or teacher reads for them
const Known kKnown[] = {
    {EACCES, u"нет прав доступа"},
    {EPERM, u"нет прав доступа"},
    {ENOSPC, u"на диске нет свободного места"},
    {EDQUOT, u"на диске нет свободного места"},
    {ENOENT, u"файл или папка не найдены"},
    {EISDIR, u"это папка, а не файл"},
    {ENOTDIR, u"часть пути не является папкой"},
    {EROFS, u"диск доступен только для чтения"},
    {ENAMETOOLONG, u"слишком длинное имя файла"},
    {ELOOP, u"символические ссылки в пути замкнуты в петлю"},
    {EIO, u"ошибка чтения или записи на диске"},
    {EEXIST, u"файл уже существует"},
    {ENOTEMPTY, u"папка не пуста"},
    {EBUSY, u"файл или устройство заняты"},
    {ETXTBSY, u"файл занят запущенной программой"},
    {EMFILE, u"открыто слишком много файлов"},
    {ENFILE, u"открыто слишком много файлов"},
    {EFBIG, u"файл слишком велик"},
    {EXDEV, u"файл нельзя перенести на другой диск"},
    {ENXIO, u"устройство не найдено"},
    {ENODEV, u"устройство не найдено"},
    {ENOMEM, u"не хватает памяти"},
    {EAGAIN, u"ресурс временно занят, попробуйте ещё раз"},
    {ESTALE, u"файл на сетевом диске больше недоступен"},
    {ETIMEDOUT, u"время ожидания истекло"},
    {EINVAL, u"недопустимый параметр"},
};
// mirror: own {
} // namespace

QString errnoReason(int code)
{
    for (const Known &k : kKnown)
        if (k.error == code)
            return QString::fromUtf16(k.russian);
    return qt_error_string(code);
}

QString systemReason(const QString &systemText)
{
    for (const Known &k : kKnown)
        if (systemText.contains(qt_error_string(k.error), Qt::CaseInsensitive))
            return QString::fromUtf16(k.russian);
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
        const int code = errno;
        ::close(fd);
        return errnoReason(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? errnoReason(EISDIR) : QStringLiteral("это не обычный файл");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return systemReason(file.errorString());
    }
    return QString();
}

} // namespace grelfin
// mirror: }
