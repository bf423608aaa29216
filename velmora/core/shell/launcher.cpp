#include "launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QQueue>
#include <QStandardPaths>

namespace Launcher {

namespace {
struct State
{
    bool testMode = false;
    QQueue<bool> results;
    QList<Request> requests;
    Handler handler = Handler::Registered;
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
    return s.results.isEmpty() ? true : s.results.dequeue();
}

QString notOpened(const QUrl &url)
{
    return QStringLiteral("система не открыла «%1»")
        .arg(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString());
}

QString notStarted(const QString &program)
{
    return QStringLiteral("не удалось запустить программу «%1»")
        .arg(QDir::toNativeSeparators(program));
}
} // namespace

QString openUrl(const QUrl &url)
{
    const bool opened = state().testMode ? recorded({url, QString(), QStringList()})
                                         : QDesktopServices::openUrl(url);
    return opened ? QString() : notOpened(url);
}

QString startProgram(const QString &program, const QStringList &arguments)
{
    const bool started = state().testMode ? recorded({QUrl(), program, arguments})
                                          : QProcess::startDetached(program, arguments);
    return started ? QString() : notStarted(program);
}

Handler defaultHandler(const QStringList &mimeTypes)
{
    if (state().testMode)
        return state().handler;
    // the desktop's own answer: the program its opener would start
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return Handler::Unknown;
    for (const QString &type : mimeTypes) {
        QProcess process;
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(1000);
            return Handler::Unknown;
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
            !process.readAllStandardOutput().trimmed().isEmpty())
            return Handler::Registered;
    }
    return Handler::None;
}

void setHandler(Handler handler)
{
    state().handler = handler;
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
    s.handler = Handler::Registered;
}

} // namespace Launcher
