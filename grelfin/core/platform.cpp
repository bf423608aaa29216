// What differs between systems, for Grelfin.
// Shares blocks with velmora/core/system/platform.cpp; a fix to a marked block belongs there too.
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace grelfin::platform {

#ifdef Q_OS_WIN

namespace {

// Turns a Win32 code into an errno value, so openRegular answers in the same numbers on both kinds
// of system. Several codes may share one number, and a code not listed becomes EIO.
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

// mirror: shared deviceName {
// Reserved device names open a device wherever they stand in a path
bool deviceName(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName().toUpper();
    static const QStringList devices{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                     QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                     QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    // The length is tested first, so base[3] is read only when it exists. COM1 to COM9 match; COM0
    // and COM10 do not.
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base[3] >= u'1' && base[3] <= u'9';
}
// mirror: }

} // namespace

int openRegular(QFile &file, const QString &path)
{
    // The prefix tests below look for backslashes, so a path written as //./COM1 has to be
    // converted before they can match it.
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\")) ||
        native.startsWith(QStringLiteral("\\\\?\\")) || deviceName(path))
        return kNotRegular;
    // CreateFileW, called without the flag for folders, would fail on one with "access denied";
    // testing here gives the caller EISDIR instead.
    if (QFileInfo(path).isDir())
        return EISDIR;
    // a handle first: only a file on a disk is read
    const HANDLE h = CreateFileW(native.toStdWString().c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    // The handle only serves to learn the file type. It is closed on both outcomes, and QFile then
    // opens the path by itself.
    CloseHandle(h);
    if (!disk)
        return kNotRegular;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? 0 : kOpenFailed;
}

QStringList systemTexts(int error)
{
    // Covers kStaleErrno on Windows as well as kNotRegular and kOpenFailed; strerror would only
    // give some general text for them.
    if (error < 0)
        return {}; // a number the system does not have
    QStringList texts{QString::fromLocal8Bit(std::strerror(error))};
    const auto add = [&](DWORD code) {
        // FormatMessage's text for the Win32 code, as Qt's errorString holds it
        wchar_t *buffer = nullptr;
        // The system allocates the buffer, so it must be released with LocalFree. If the call
        // fails, buffer stays null, which LocalFree accepts.
        const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        // System messages end in a line break; trimming it lets the text be found inside a longer
        // error string.
        if (n > 0)
            texts << QString::fromWCharArray(buffer, int(n)).trimmed();
        LocalFree(buffer);
    };
    // The reverse of errnoOf: one errno value can come from two Win32 codes with different texts,
    // so both are added.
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

QString missingScreen()
{
    return QString(); // Windows always has its desktop
}

#else // POSIX

// Opens first and then asks about the open descriptor, so the type check and the later reading
// concern the same file even if the path changes meanwhile. Each failure after the open closes the
// descriptor before returning.
int openRegular(QFile &file, const QString &path)
{
    // opened without blocking first, so a FIFO with no writer cannot hold us
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // Kept before close(), which may overwrite errno.
        const int code = errno;
        ::close(fd);
        return code;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? EISDIR : kNotRegular;
    }
    // The non-blocking flag was only for the open; it is taken off so that reads through the QFile
    // behave as usual. The other flags are kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // From a successful open on, the QFile owns the descriptor and closes it. If the open fails,
    // it still belongs to this function.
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

namespace {
// Makes a connection and drops it at once without sending anything: only whether somebody accepts
// it matters.
bool connectsTo(int family, const sockaddr *address, socklen_t size)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::connect(fd, address, size) == 0;
    ::close(fd);
    return ok;
}

// Tries a Unix socket, either a file at path or, with abstract set, a name in Linux's abstract
// namespace. Such a name begins with a zero byte, which the zeroed address already holds at the
// position skipped by offset.
bool connectsToLocal(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    // Leaves at least one byte after the name for the closing zero. With a 108-byte sun_path, a
    // file path may have up to 107 bytes and an abstract name 106. A longer one is refused, not
    // cut.
    if (path.size() + offset >= qsizetype(sizeof(address.sun_path))) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    // A file path counts its closing zero; an abstract name must not, because there each byte
    // within the length is part of the name. "/tmp/.X11-unix/X0" has 17 bytes, so either form adds
    // 18 to the offset of sun_path: one zero byte after the name or one before it.
    const auto size =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectsTo(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), size);
}

// An X display "[host]:number[.screen]" that accepts a connection.
bool xDisplayAnswers(const QByteArray &display)
{
    // The last colon divides host and number, so a host that has colons itself stays whole:
    // "::1:0" gives "::1" and 0.
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) {
        return false;
    }
    const QByteArray host = display.left(colon);
    bool ok = false;
    // The screen part is dropped: ":10.0" gives 10. Text that is no number clears ok and counts as
    // no display.
    const int number = display.mid(colon + 1).split('.').constFirst().toInt(&ok);
    if (!ok || number < 0) {
        return false;
    }
    if (host.startsWith('/')) {
        return connectsToLocal(display, false); // a socket path given whole
    }
    if (host.isEmpty() || host == "unix") {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // For ":0" both forms of the X0 socket are tried, as a server may listen on just one of
        // them.
        return connectsToLocal(socket, true) || connectsToLocal(socket, false);
    }
    // The family stays unspecified, so both IPv4 and IPv6 addresses may be found.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // X servers listen on TCP port 6000 plus the display number, so "host:10" means port 6010.
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + number).constData(), &hints,
                      &found) != 0) {
        return false;
    }
    bool answers = false;
    // Stops at the first address that accepts; the list is freed whatever the outcome.
    for (const addrinfo *a = found; a && !answers; a = a->ai_next) {
        answers = connectsTo(a->ai_family, a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return answers;
}

// A name with a leading slash is the socket's full path; another one is looked up in
// XDG_RUNTIME_DIR, and without that variable there is nowhere to look.
bool waylandAnswers(const QByteArray &name)
{
    if (name.startsWith('/')) {
        return connectsToLocal(name, false);
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && connectsToLocal(runtime + '/' + name, false);
}

// Looks for the plugin by file name without loading it. A folder that does not exist lists as
// empty and so gives false.
bool waylandModuleInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
}
} // namespace

QString missingScreen()
{
    // the first platform asked for; one that needs no display server is always there
    const QByteArray asked =
        qgetenv("QT_QPA_PLATFORM").split(';').constFirst().split(':').constFirst();
    // An unset variable leaves both kinds open. With "wayland;xcb" just "wayland" is considered,
    // and with "offscreen" neither flag is set, so nothing is reported missing.
    const bool anyX = asked.isEmpty() || asked == "xcb";
    const bool anyWayland = asked.isEmpty() || asked.startsWith("wayland");
    if (!anyX && !anyWayland) {
        return QString();
    }

    // A variable that the chosen platform does not use is left empty here, so no message below
    // blames it.
    const QByteArray display = anyX ? qgetenv("DISPLAY") : QByteArray();
    const QByteArray wayland = anyWayland ? qgetenv("WAYLAND_DISPLAY") : QByteArray();
    if (!display.isEmpty() && xDisplayAnswers(display)) {
        return QString();
    }
    // A Wayland session is usable only with Qt's module, which is looked for once the session has
    // answered.
    const bool session = !wayland.isEmpty() && waylandAnswers(wayland);
    const bool module = session && waylandModuleInstalled();
    if (module) {
        return QString();
    }

    // From here on nothing usable was found, and the most telling reason comes first: a live
    // session lacking its module is reported even when DISPLAY is set but silent.
    if (session) {
        return QStringLiteral("есть только сеанс Wayland «%1», а модуль Qt для Wayland не "
                              "установлен (пакет qt6-wayland)")
            .arg(QString::fromLocal8Bit(wayland));
    }
    if (!display.isEmpty()) {
        return QStringLiteral("дисплей «%1» (DISPLAY) не отвечает")
            .arg(QString::fromLocal8Bit(display));
    }
    if (!wayland.isEmpty()) {
        return QStringLiteral("сеанс Wayland «%1» (WAYLAND_DISPLAY) не отвечает")
            .arg(QString::fromLocal8Bit(wayland));
    }
    const QString unset = anyX && anyWayland ? QStringLiteral("не заданы DISPLAY и WAYLAND_DISPLAY")
                          : anyX             ? QStringLiteral("не задан DISPLAY")
                                             : QStringLiteral("не задан WAYLAND_DISPLAY");
    return unset + QStringLiteral(", программа работает только в графическом сеансе");
}

#endif

// mirror: shared printText {
void printText(std::FILE *to, const QString &text)
{
    // Text still in the stdio buffer must go out first, since WriteConsoleW bypasses that buffer
    // and would overtake it.
    std::fflush(to);
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(to == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a real console. Output redirected to a file or a pipe goes
    // on to the UTF-8 bytes below.
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // the console's code page (866 on a Russian system) is not the one of the system
        const QString lines = QString(text).replace(u'\n', QStringLiteral("\r\n"));
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(lines.utf16()), DWORD(lines.size()),
                      &written, nullptr);
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}
// mirror: }

} // namespace grelfin::platform
