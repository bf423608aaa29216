// What differs between systems: opening outside files for reading, the
// system's reasons in Russian, and whether there is a screen for windows.
#pragma once

#include <QString>

class QFile;

namespace grelfin {

// The common reasons the system gives, in Russian ("нет прав доступа", "на
// диске нет свободного места", ...; the table mirrors Velmora's); a text it
// does not know is returned unchanged.
QString systemReason(const QString &systemText);
// The same for an error number of the system.
QString errnoReason(int code);

// Opens path for reading when it names a regular file (or a link to one).
// A FIFO, a device or a folder is refused without waiting on it. Returns ""
// when the file is open, else the reason in Russian.
[[nodiscard]] QString openRegularFile(QFile &file, const QString &path);

// "" when the windowing system Qt would start on is there (an X display that
// answers, or a Wayland session with Qt's Wayland module, or a platform that
// needs neither), else what is missing, in Russian, for one line.
QString missingScreen();

} // namespace grelfin
