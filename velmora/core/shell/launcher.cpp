/*
 * Hands a request to open an address or start a program either to Qt or, in test mode, to one
 * process-wide record. Tests switch the mode on, queue outcomes, run the calling code and then
 * read the requests back. Clearing the record leaves the mode as it is.
 */
#include "launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QQueue>

namespace Launcher {

namespace {
struct State
{
    bool testMode = false;
    QQueue<bool> results;
    QList<Request> requests;
};

State &state()
{
    static State s;
    return s;
}

bool recorded(const Request &request)
{
    State &s = state();
    s.requests.append(request);
    // Outcomes are used up in queue order: after one setNextResult(false), the first request fails
    // and the second succeeds again.
    return s.results.isEmpty() ? true : s.results.dequeue();
}
} // namespace

bool openUrl(const QUrl &url)
{
    if (state().testMode)
        return recorded({url, QString(), QStringList()});
    return QDesktopServices::openUrl(url);
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (state().testMode)
        return recorded({QUrl(), program, arguments});
    return QProcess::startDetached(program, arguments);
}

void setTestMode(bool on)
{
    state().testMode = on;
}

bool testMode()
{
    return state().testMode;
}

void setNextResult(bool ok)
{
    state().results.enqueue(ok);
}

QList<Request> requests()
{
    return state().requests;
}

void clearRecord()
{
    State &s = state();
    s.results.clear();
    s.requests.clear();
}

} // namespace Launcher
