// What differs between Windows and the POSIX systems, in one place.
#pragma once

#include <cerrno>

#include <QString>
#include <QStringList>

class QFile;

namespace grelfin::platform {

// The error number for an exhausted disk quota; where the system has none of
// its own, the one for a full disk.
// The error number for a file gone from a network disk; Windows has none
// (a number no call returns).
#ifdef Q_OS_WIN
inline constexpr int kQuotaErrno = ENOSPC;
inline constexpr int kStaleErrno = -1000;
#else
inline constexpr int kQuotaErrno = EDQUOT;
inline constexpr int kStaleErrno = ESTALE;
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

// Why no window can be shown, checked before the GUI application exists:
// "" when a display answers, else what is missing, in Russian.
QString missingScreen();

} // namespace grelfin::platform
