// Launcher: the seam for handing files, addresses and programs to the system.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The seam for handing a file, an address or a command line to the system.
// In test mode nothing is started: every request is recorded and answered
// with the outcome set by setNextResult (success when none is queued).
namespace Launcher {

// Opens a file or an address with the system's default handler; "" or a
// Russian message (the system tells no reason).
[[nodiscard]] QString openUrl(const QUrl &url);
// Like openUrl, and watches the program that opens it: when that ends with
// an error within watchMs (a viewer that cannot start), failed is called
// later on this thread with the reason. "" or a message at once.
[[nodiscard]] QString openUrlWatched(const QUrl &url, int watchMs,
                                     const std::function<void(const QString &)> &failed);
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
// The next watched opening starts and then ends with an error at once.
void setNextEarlyExit();
// What defaultHandler answers in test mode (Registered unless set).
void setHandler(Handler handler);
QList<Request> requests();
void clearRecord();

} // namespace Launcher
