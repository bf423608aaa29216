// Opening outside files, and the system's reasons in Russian.
// Mirrors velmora/core/system/systemreason.cpp in the table of errno texts; a
// change to the table belongs there too.

// mirror: own {
#include "fileopen.h"

#include "platform.h"

#include <QFile>
// mirror: }
#include <cerrno>

namespace grelfin {

namespace {

// The table is scanned from the top by both lookups below, so when two rows could match, the
// earlier one decides the wording.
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
} // namespace

// A number without a row falls through to Qt's own text for it, which need not be Russian.
QString errnoReason(int code)
{
    for (const Known &k : kKnown) {
        if (k.error == code) {
            return QString::fromUtf16(k.russian);
        }
    }
    return qt_error_string(code);
}

// Works backwards from text to number: each row's error number is turned into the texts the
// platform gives for it, and the first row with one of them inside systemText wins. Containment,
// not equality, lets a message with extra words around the reason still match.
QString systemReason(const QString &systemText)
{
    for (const Known &k : kKnown) {
        for (const QString &known : platform::systemTexts(k.error)) {
            // Every string contains the empty one, so without the isEmpty test a blank platform
            // text would match any message.
            if (!known.isEmpty() && systemText.contains(known, Qt::CaseInsensitive)) {
                return QString::fromUtf16(k.russian);
            }
        }
    }
    return systemText;
}

// The result of openRegular mixes errno values with two special codes, so those codes must stay
// distinct from every errno it can return.
QString openRegularFile(QFile &file, const QString &path)
{
    switch (const int code = platform::openRegular(file, path)) {
    case 0:
        return QString();
    case platform::kNotRegular:
        return QStringLiteral("это не обычный файл");
    case platform::kOpenFailed:
        // Here the reason exists only as text in the QFile, so it takes the text lookup instead of
        // the number lookup.
        return systemReason(file.errorString());
    default:
        return errnoReason(code);
    }
}

QString missingScreen()
{
    return platform::missingScreen();
}

} // namespace grelfin
// mirror: }
