#include "platform.h"

#include "systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace platform {

namespace {
const QString kNotRegular = QStringLiteral("это не обычный файл");

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// X server number n listens on /tmp/.X11-unix/Xn, on Linux also under that
// name in the abstract namespace (which a container may share alone)
bool localXServer(const QString &n)
{
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + n;
    if (QFileInfo::exists(socket))
        return true;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        return false;
    const QByteArray abstract = '@' + socket.toLatin1();
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine())
        if (line.trimmed().endsWith(abstract))
            return true;
    return false;
}
#endif
} // namespace

QString openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return systemreason::fromErrno(ENOENT);
#ifdef Q_OS_UNIX
    // without waiting: a FIFO with no writer would hold an ordinary open
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemreason::fromErrno(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return systemreason::fromErrno(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? systemreason::fromErrno(EISDIR) : kNotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return systemreason::of(file);
    }
    return QString();
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return info.isDir() ? systemreason::fromErrno(EISDIR) : kNotRegular;
    file.setFileName(path);
    return file.open(mode) ? QString() : systemreason::of(file);
#endif
}

QString missingScreen(const QString &pluginFolder)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // a platform chosen by hand (offscreen, vnc...) is the user's business
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QString();
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty())
        return QStringLiteral("не задана переменная DISPLAY (программа запущена не в "
                              "графическом сеансе)");
    if (!display.isEmpty()) {
        // a local X server listens on a socket named after its number
        static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
        const QRegularExpressionMatch m = local.match(display);
        if (!m.hasMatch() || localXServer(m.captured(2)))
            return QString(); // a remote one tells only when asked
        if (wayland.isEmpty())
            return QStringLiteral("X-сервер «%1» не найден (переменная DISPLAY)").arg(display);
    }
    // a Wayland session without X: Qt needs its Wayland module
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    folders.append(pluginFolder);
    for (const QString &folder : folders) {
        const QDir platforms(QDir(folder).filePath(QStringLiteral("platforms")));
        if (!platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty())
            return QString();
    }
    return QStringLiteral("сеанс Wayland без X-сервера, а модуль Qt для Wayland не "
                          "установлен (пакет qt6-wayland)");
#else
    Q_UNUSED(pluginFolder);
    return QString();
#endif
}

bool syncToDisk(QFileDevice &file)
{
    if (!file.flush())
        return false;
    const int fd = file.handle();
    if (fd < 0)
        return false;
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#elif defined(Q_OS_MACOS)
    return ::fsync(fd) == 0;
#else
    // the data and the size; the time stamps may follow later
    return ::fdatasync(fd) == 0;
#endif
}

} // namespace platform
