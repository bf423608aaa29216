// The system's reasons in Russian. Mirrors grelfin/core/fileopen.cpp in the
// table of errno texts; a change to the table belongs there too.

// mirror: own {
#include "systemreason.h"

#include "platform.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cstring>
// mirror: }
#include <cerrno>

namespace systemreason {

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
    {platform::kQuotaErrno, u"на диске нет свободного места"},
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
    {platform::kStaleErrno, u"файл на сетевом диске больше недоступен"},
    {ETIMEDOUT, u"время ожидания истекло"},
    {EINVAL, u"недопустимый параметр"},
};
// mirror: own {
// Qt's own texts for the same conditions
struct KnownText
{
    const char *part;
    const char16_t *russian;
};
const KnownText kQtTexts[] = {
    {"is a directory", u"это папка, а не файл"},
    {"refers to a directory", u"это папка, а не файл"},
    {"is not writable", u"нет прав на запись"},
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool holds(const QString &text, int error)
{
    for (const QString &known : platform::systemTexts(error)) {
        if (!known.isEmpty() && text.contains(known, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString fromErrno(int error)
{
    for (const Known &k : kKnown) {
        if (k.error == error) {
            return QString::fromUtf16(k.russian);
        }
    }
    return systemText(error);
}

QString fromText(const QString &text)
{
    if (text.isEmpty()) {
        return text;
    }
    for (const Known &k : kKnown) {
        if (holds(text, k.error)) {
            return QString::fromUtf16(k.russian);
        }
    }
    for (const KnownText &k : kQtTexts) {
        if (text.contains(QLatin1StringView(k.part), Qt::CaseInsensitive)) {
            return QString::fromUtf16(k.russian);
        }
    }
    return text;
}

QString of(const QFileDevice &file)
{
    // Windows says only "access denied" for a folder opened as a file
    if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir()) {
        return fromErrno(EISDIR);
    }
    return fromText(file.errorString());
}

} // namespace systemreason
// mirror: }
