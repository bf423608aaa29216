// Launcher: the seam for handing files, addresses and programs to the system.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The seam for handing a file, an address or a command line to the system.
// In test mode nothing is started: every request is recorded and answered
// with the outcome set by setNextResult (success when none is queued).
namespace Launcher {

// Opens a file or an address with the system's default handler; "" or a
// Russian message (the system tells no reason).
[[nodiscard]] QString openUrl(const QUrl &url);
// Starts a program with arguments, detached from this one; "" or a message.
[[nodiscard]] QString startProgram(const QString &program, const QStringList &arguments);

// Whether the desktop names a default program for files of these types.
enum class Handler { Registered, None, Unknown };
Handler defaultHandler(const QStringList &mimeTypes);

// --- test side ---
struct Request
{
    QUrl url;        // set for openUrl
    QString program; // set for startProgram
    QStringList arguments;
};

void setTestMode(bool on);
bool testMode();
void setNextResult(bool ok);
// What defaultHandler answers in test mode (Registered unless set).
void setHandler(Handler handler);
QList<Request> requests();
void clearRecord();

} // namespace Launcher
