#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace grelfin::platform {

#ifdef Q_OS_WIN

namespace {

int errnoOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// Reserved device names open a device wherever they stand in a path
bool deviceName(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName().toUpper();
    static const QStringList devices{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                     QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                     QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base[3] >= u'1' && base[3] <= u'9';
}

} // namespace

int openRegular(QFile &file, const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\")) ||
        native.startsWith(QStringLiteral("\\\\?\\")) || deviceName(path))
        return kNotRegular;
    if (QFileInfo(path).isDir())
        return EISDIR;
    // a handle first: only a file on a disk is read
    const HANDLE h = CreateFileW(native.toStdWString().c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!disk)
        return kNotRegular;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? 0 : kOpenFailed;
}

QStringList systemTexts(int error)
{
    QStringList texts{QString::fromLocal8Bit(std::strerror(error))};
    const auto add = [&](DWORD code) {
        // FormatMessage's text for the Win32 code, as Qt's errorString holds it
        wchar_t *buffer = nullptr;
        const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        if (n > 0)
            texts << QString::fromWCharArray(buffer, int(n)).trimmed();
        LocalFree(buffer);
    };
    switch (error) {
    case EACCES:
        add(ERROR_ACCESS_DENIED);
        add(ERROR_SHARING_VIOLATION);
        break;
    case ENOSPC:
        add(ERROR_DISK_FULL);
        add(ERROR_HANDLE_DISK_FULL);
        break;
    case ENOENT:
        add(ERROR_FILE_NOT_FOUND);
        add(ERROR_PATH_NOT_FOUND);
        break;
    case EROFS:
        add(ERROR_WRITE_PROTECT);
        break;
    default:
        break;
    }
    return texts;
}

QString decodeSystem8Bit(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

#else // POSIX

int openRegular(QFile &file, const QString &path)
{
    // opened without blocking first, so a FIFO with no writer cannot hold us
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? EISDIR : kNotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return kOpenFailed;
    }
    return 0;
}

QStringList systemTexts(int error)
{
    return {qt_error_string(error)};
}

QString decodeSystem8Bit(const QByteArray &bytes)
{
    QStringDecoder cp1251("windows-1251");
    return cp1251.decode(bytes);
}

#endif

} // namespace grelfin::platform
