// What differs between Windows and the POSIX systems, in one place: opening
// an outside file without blocking on it, syncing and replacing files, the
// system's texts, the folders, whether there is a screen to show windows on,
// and bringing a file to the disk.
#pragma once

#include <cerrno>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdio>

class QFile;
class QFileDevice;

namespace platform {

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

// Opens path for reading when it names a regular file (or a link to one). A
// FIFO, a device or a folder is refused without waiting on it. "" when the
// file is open, else the reason in Russian.
[[nodiscard]] QString openRegularFile(QFile &file, const QString &path,
                                      QIODevice::OpenMode mode = QIODevice::ReadOnly);
// Writes what the system still holds of the file through to the disk.
[[nodiscard]] QString syncFile(const QString &path);
// Gives from the name to, replacing a file there in one step.
[[nodiscard]] QString replaceFile(const QString &from, const QString &to);
// Whether the user may create files in folder (Program Files is not
// writable for a pupil, though its attributes say so).
bool folderWritable(const QString &folder);

// The system's texts for an error number, to recognise it in an error string.
QStringList systemTexts(int error);

// An existing file's path as the C library of the spreadsheet writer opens it
// (on Windows a narrow name in the system's code page).
QByteArray libraryPath(const QString &path);
// The folder for that library's scratch files in a form its narrow C calls
// reach; empty: the library's own choice.
QByteArray libraryScratchFolder();

// Whether results may go to tmp, the folder named by TMP: not when it is
// Windows' own temporary folder (what the system sets for every user, which
// its disk clean-up empties); a TMP set to another folder is kept.
bool resultsMayUseTmp(const QString &tmp);
// The system's viewer for help.chm (empty: ask the desktop).
QString helpViewer();
// The browser the web command starts first (empty: the desktop's choice).
QString webBrowser();
// The desktop's opener that tells by its exit status whether the file
// could be opened (xdg-open); empty where there is none (Windows).
QString watchableOpener();

// Ends every exchange over a socket at once, in both directions; the socket
// itself stays open.
void shutDownSocket(qintptr socket);

// Why no window can be shown, checked before the GUI application exists:
// "" when a screen looks reachable, else what is missing, in Russian (no
// DISPLAY, an X server that is not there, a Wayland session without Qt's
// Wayland module). pluginFolder is where Qt's platform plugins lie.
[[nodiscard]] QString missingScreen(const QString &pluginFolder);

// Writes what the file has written so far through to the disk (past the
// system's cache), so that it survives a power cut; false when the system
// could not. The file must be open.
bool syncToDisk(QFileDevice &file);

// Sets up the process before anything else runs. On Windows Qt's pattern
// matcher goes without its compiled code: with it, this build did not end a
// program whose worker thread had matched (the threads themselves are Qt's,
// see workerthread.h).
void prepareProcess();

// Writes text to stdout or stderr: to a Windows console as its own wide
// characters (whatever its code page), else as UTF-8 bytes.
void printText(std::FILE *to, const QString &text);

} // namespace platform
