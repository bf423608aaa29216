#include "fileopen.h"

#include "platform.h"

#include <QFile>
#include <cerrno>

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
    {platform::kQuotaErrno, u"на диске нет места"},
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
    for (const Reason &reason : reasons)
        for (const QString &known : platform::systemTexts(reason.code))
            if (!known.isEmpty() && systemText.contains(known, Qt::CaseInsensitive))
                return QString::fromUtf16(reason.text);
    return systemText;
}

QString openRegularFile(QFile &file, const QString &path)
{
    switch (const int code = platform::openRegular(file, path)) {
    case 0:
        return QString();
    case platform::kNotRegular:
        return QStringLiteral("это не обычный файл");
    case platform::kOpenFailed:
        return systemReason(file.errorString());
    default:
        return errnoReason(code);
    }
}

} // namespace grelfin
