// Opening outside files, and the system's reasons in Russian.
// Mirrors velmora/core/shell/systemreason.cpp in the table of errno texts; a
// change to the table belongs there too.

// mirror: own {
#include "fileopen.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

namespace {
bool connectsTo(int family, const sockaddr *address, socklen_t size)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, address, size) == 0;
    ::close(fd);
    return ok;
}

bool connectsToLocal(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    if (path.size() + offset >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const auto size =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectsTo(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), size);
}

// An X display "[host]:number[.screen]" that accepts a connection.
bool xDisplayAnswers(const QByteArray &display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = display.left(colon);
    bool ok = false;
    const int number = display.mid(colon + 1).split('.').constFirst().toInt(&ok);
    if (!ok || number < 0)
        return false;
    if (host.startsWith('/'))
        return connectsToLocal(display, false); // a socket path given whole
    if (host.isEmpty() || host == "unix") {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return connectsToLocal(socket, true) || connectsToLocal(socket, false);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + number).constData(), &hints,
                      &found) != 0)
        return false;
    bool answers = false;
    for (const addrinfo *a = found; a && !answers; a = a->ai_next)
        answers = connectsTo(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return answers;
}

bool waylandAnswers(const QByteArray &name)
{
    if (name.startsWith('/'))
        return connectsToLocal(name, false);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && connectsToLocal(runtime + '/' + name, false);
}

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
    const bool anyX = asked.isEmpty() || asked == "xcb";
    const bool anyWayland = asked.isEmpty() || asked.startsWith("wayland");
    if (!anyX && !anyWayland)
        return QString();

    const QByteArray display = anyX ? qgetenv("DISPLAY") : QByteArray();
    const QByteArray wayland = anyWayland ? qgetenv("WAYLAND_DISPLAY") : QByteArray();
    if (!display.isEmpty() && xDisplayAnswers(display))
        return QString();
    const bool session = !wayland.isEmpty() && waylandAnswers(wayland);
    const bool module = session && waylandModuleInstalled();
    if (module)
        return QString();

    if (session)
        return QStringLiteral("есть только сеанс Wayland «%1», а модуль Qt для Wayland не "
                              "установлен (пакет qt6-wayland)")
            .arg(QString::fromLocal8Bit(wayland));
    if (!display.isEmpty())
        return QStringLiteral("дисплей «%1» (DISPLAY) не отвечает")
            .arg(QString::fromLocal8Bit(display));
    if (!wayland.isEmpty())
        return QStringLiteral("сеанс Wayland «%1» (WAYLAND_DISPLAY) не отвечает")
            .arg(QString::fromLocal8Bit(wayland));
    const QString unset = anyX && anyWayland ? QStringLiteral("не заданы DISPLAY и WAYLAND_DISPLAY")
                          : anyX             ? QStringLiteral("не задан DISPLAY")
                                             : QStringLiteral("не задан WAYLAND_DISPLAY");
    return unset + QStringLiteral(", программа работает только в графическом сеансе");
}

} // namespace grelfin
// mirror: }
