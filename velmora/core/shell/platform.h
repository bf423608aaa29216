// What differs between systems: opening an outside file without blocking on
// it, whether there is a graphical screen to show windows on, and bringing a
// file to the disk.
#pragma once

#include <QIODevice>
#include <QString>

class QFile;
class QFileDevice;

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

// Writes what the file has written so far through to the disk (past the
// system's cache), so that it survives a power cut; false when the system
// could not. The file must be open.
bool syncToDisk(QFileDevice &file);

} // namespace platform
