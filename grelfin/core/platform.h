// What differs between Windows and the POSIX systems, in one place.
#pragma once

#include <cerrno>

#include <QString>
#include <QStringList>

class QFile;

namespace grelfin::platform {

// The error number for an exhausted disk quota; where the system has none of
// its own, the one for a full disk.
#ifdef Q_OS_WIN
inline constexpr int kQuotaErrno = ENOSPC;
#else
inline constexpr int kQuotaErrno = EDQUOT;
#endif

// Opens path for reading when it names a regular file; a FIFO, a device or
// a folder is refused without waiting on it. Returns 0 when the file is
// open, an error number, kNotRegular, or kOpenFailed when the file itself
// refused (its errorString() says why).
int openRegular(QFile &file, const QString &path);
constexpr int kNotRegular = -1;
constexpr int kOpenFailed = -2;

// The system's texts for an error number, to recognise it in an error string.
QStringList systemTexts(int error);

// A text file in the system's own 8-bit encoding: on Windows its code page
// (1251 on a Russian system), elsewhere, where the system's is UTF-8, the
// Windows-1251 of files made on Windows.
QString decodeSystem8Bit(const QByteArray &bytes);

} // namespace grelfin::platform
