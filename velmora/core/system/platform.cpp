// What differs between systems, for Velmora.
// Shares blocks with grelfin/core/platform.cpp; a fix to a marked block belongs there too.
#include "platform.h"

#include "systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
// winsock2.h before windows.h, which would bring the older socket header
#include <winsock2.h>

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
const QString kNotRegular = QStringLiteral("это не обычный файл");
} // namespace

#ifdef Q_OS_WIN

namespace {

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The Win32 codes behind an error number, for their texts
QList<DWORD> win32Codes(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION};
    case ENOSPC:
        return {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL};
    case ENOENT:
        return {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND};
    case EROFS:
        return {ERROR_WRITE_PROTECT};
    case ENAMETOOLONG:
        return {ERROR_FILENAME_EXCED_RANGE};
    default:
        return {};
    }
}

QString win32Reason(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return systemreason::fromErrno(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return systemreason::fromErrno(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return systemreason::fromErrno(ENOSPC);
    case ERROR_WRITE_PROTECT:
        return systemreason::fromErrno(EROFS);
    default:
        return qt_error_string(int(code));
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
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base[3] >= u'1' && base[3] <= u'9';
}
// mirror: }

} // namespace

QString openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return systemreason::fromErrno(ENOENT);
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\")) ||
        native.startsWith(QStringLiteral("\\\\?\\")) || deviceName(path))
        return kNotRegular;
    if (QFileInfo(path).isDir())
        return systemreason::fromErrno(EISDIR);
    // a handle first: only a file on a disk is read
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win32Reason(GetLastError());
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!disk)
        return kNotRegular;
    file.setFileName(path);
    if (!file.open(mode))
        return systemreason::of(file);
    return QString();
}

QString syncFile(const QString &path)
{
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win32Reason(GetLastError());
    const bool flushed = FlushFileBuffers(h);
    const DWORD code = GetLastError();
    CloseHandle(h);
    return flushed ? QString() : win32Reason(code);
}

QString replaceFile(const QString &from, const QString &to)
{
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return QString();
    return win32Reason(GetLastError());
}

bool folderWritable(const QString &folder)
{
    // the attributes tell nothing about the folder's access list: try it
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX.tmp")));
    return probe.open();
}

QStringList systemTexts(int error)
{
    if (error < 0)
        return {}; // a number the system does not have
    QStringList texts{QString::fromLocal8Bit(std::strerror(error))};
    for (const DWORD code : win32Codes(error))
        texts << qt_error_string(int(code)).trimmed();
    return texts;
}

namespace {
// The short form of an existing path has no letters outside the system's
// code page, which is all the library's narrow C calls reach.
QByteArray narrowPath(const QString &path)
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetShortPathNameW(wide(path).c_str(), buffer.data(), DWORD(buffer.size()));
    const QString reachable = n > 0 && n < buffer.size()
                                  ? QString::fromWCharArray(buffer.data(), int(n))
                                  : QDir::toNativeSeparators(path);
    return reachable.toLocal8Bit();
}
} // namespace

QByteArray libraryPath(const QString &path)
{
    return narrowPath(path);
}

QByteArray libraryScratchFolder()
{
    return narrowPath(QDir::tempPath());
}

bool resultsMayUseTmp(const QString &tmp)
{
    // the system's own value of TMP, as the user's and the computer's
    // environment keep it (%USERPROFILE%\AppData\Local\Temp, %SystemRoot%\TEMP)
    const QString wanted = QDir::cleanPath(QDir::fromNativeSeparators(tmp));
    for (const char *key :
         {"HKEY_CURRENT_USER\\Environment",
          "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"}) {
        const QSettings environment(QString::fromLatin1(key), QSettings::NativeFormat);
        for (const char *name : {"TMP", "TEMP"}) {
            const std::wstring value =
                environment.value(QLatin1String(name)).toString().toStdWString();
            if (value.empty())
                continue;
            wchar_t expanded[MAX_PATH + 1];
            const DWORD n = ExpandEnvironmentStringsW(value.c_str(), expanded, MAX_PATH + 1);
            if (n == 0 || n > MAX_PATH + 1)
                continue;
            const QString system =
                QDir::cleanPath(QDir::fromNativeSeparators(QString::fromWCharArray(expanded)));
            if (system.compare(wanted, Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return true;
}

QString helpViewer()
{
    return QStandardPaths::findExecutable(QStringLiteral("hh.exe"));
}

QString webBrowser()
{
    const QString browser = QStringLiteral("c:\\program files\\internet explorer\\iexplore.exe");
    return QFileInfo::exists(browser) ? browser : QString();
}

QString watchableOpener()
{
    return QString(); // the shell opens a file and tells nothing back
}

void prepareProcess()
{
    // with the compiled matcher, a program whose worker had matched hung as
    // it ended (the summary's read)
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) {
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    }
}

QString missingScreen(const QString &)
{
    return QString(); // Windows always has its desktop
}

void shutDownSocket(qintptr socket)
{
    ::shutdown(SOCKET(socket), SD_BOTH);
}

#else // POSIX

QString openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (path.isEmpty()) {
        return systemreason::fromErrno(ENOENT);
    }
    // opened without blocking, so a FIFO with no writer cannot hold us
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return systemreason::fromErrno(errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return systemreason::fromErrno(code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? systemreason::fromErrno(EISDIR) : kNotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return systemreason::of(file);
    }
    return QString();
}

QString syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return systemreason::fromErrno(errno);
    }
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    if (::close(fd) != 0) {
        return systemreason::fromErrno(errno);
    }
    return synced ? QString() : systemreason::fromErrno(code);
}

QString replaceFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return QString();
    }
    return systemreason::fromErrno(errno);
}

bool folderWritable(const QString &folder)
{
    return QFileInfo(folder).isWritable();
}

QStringList systemTexts(int error)
{
    return {QString::fromLocal8Bit(std::strerror(error))};
}

QByteArray libraryPath(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray libraryScratchFolder()
{
    return QByteArray();
}

bool resultsMayUseTmp(const QString &)
{
    return true;
}

QString helpViewer()
{
    return QString();
}

QString webBrowser()
{
    return QString();
}

QString watchableOpener()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

void prepareProcess() {}

namespace {
#if !defined(Q_OS_MACOS)
// X server number n listens on /tmp/.X11-unix/Xn, on Linux also under that
// name in the abstract namespace (which a container may share alone)
bool localXServer(const QString &n)
{
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + n;
    if (QFileInfo::exists(socket)) {
        return true;
    }
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray abstract = '@' + socket.toLatin1();
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine()) {
        if (line.trimmed().endsWith(abstract)) {
            return true;
        }
    }
    return false;
}
#endif
} // namespace

void shutDownSocket(qintptr socket)
{
    ::shutdown(int(socket), SHUT_RDWR);
}

QString missingScreen(const QString &pluginFolder)
{
#if !defined(Q_OS_MACOS)
    // a platform chosen by hand (offscreen, vnc...) is the user's business
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return QString();
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty()) {
        return QStringLiteral("не задана переменная DISPLAY (программа запущена не в "
                              "графическом сеансе)");
    }
    if (!display.isEmpty()) {
        // a local X server listens on a socket named after its number
        static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
        const QRegularExpressionMatch m = local.match(display);
        if (!m.hasMatch() || localXServer(m.captured(2))) {
            return QString(); // a remote one tells only when asked
        }
        if (wayland.isEmpty()) {
            return QStringLiteral("X-сервер «%1» не найден (переменная DISPLAY)").arg(display);
        }
    }
    // a Wayland session without X: Qt needs its Wayland module
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    folders.append(pluginFolder);
    for (const QString &folder : folders) {
        const QDir platforms(QDir(folder).filePath(QStringLiteral("platforms")));
        if (!platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty()) {
            return QString();
        }
    }
    return QStringLiteral("сеанс Wayland без X-сервера, а модуль Qt для Wayland не "
                          "установлен (пакет qt6-wayland)");
#else
    Q_UNUSED(pluginFolder);
    return QString();
#endif
}

#endif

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

// mirror: shared printText {
void printText(std::FILE *to, const QString &text)
{
    std::fflush(to);
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(to == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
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

} // namespace platform
