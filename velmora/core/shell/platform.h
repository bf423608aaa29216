// What differs between systems: opening an outside file without blocking on
// it, and whether there is a graphical screen to show windows on.
#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace platform {

// Opens path for reading when it names a regular file (or a link to one). A
// FIFO, a device or a folder is refused without waiting on it. "" when the
// file is open, else the reason in Russian.
[[nodiscard]] QString openRegularFile(QFile &file, const QString &path,
                                      QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Why no window can be shown, checked before the GUI application exists:
// "" when a screen looks reachable, else what is missing, in Russian (no
// DISPLAY, an X server that is not there, a Wayland session without Qt's
// Wayland module). pluginFolder is where Qt's platform plugins lie.
[[nodiscard]] QString missingScreen(const QString &pluginFolder);

} // namespace platform
