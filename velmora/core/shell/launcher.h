#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The seam for handing a file, an address or a command line to the system.
// In test mode nothing is started: every request is recorded and answered
// with the outcome set by setNextResult (success when none is queued).
namespace Launcher {

// Opens a file or an address with the system's default handler.
bool openUrl(const QUrl &url);
// Starts a program with arguments, detached from this one.
bool startProgram(const QString &program, const QStringList &arguments);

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
QList<Request> requests();
void clearRecord();

} // namespace Launcher
