/*
 * Hands addresses and programs to the system and reports each attempt as an empty string or a
 * message. All functions share one State: in test mode requests are recorded there and answered
 * from its queue, otherwise they go to Qt or to a child process. openUrlWatched() also follows the
 * opener through a status file polled by a timer, so it needs a running event loop to report a
 * late failure.
 */
#include "launcher.h"

#include "system/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQueue>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <utility>

namespace Launcher {

namespace {
struct State
{
    bool testMode = false;
    QQueue<bool> results;
    QList<Request> requests;
    Handler handler = Handler::Registered;
    bool earlyExit = false;
};

State &state()
{
    static State s;
    return s;
}

// Answers are used up in order: after setNextResult(false) and setNextResult(true), the first
// request fails, the second succeeds, and a third succeeds by default.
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

QString openUrlWatched(const QUrl &url, int watchMs,
                       const std::function<void(const QString &)> &failed)
{
    State &s = state();
    const QString opener = s.testMode ? QString() : platform::watchableOpener();
    // Without an opener whose exit status can be followed this is a plain openUrl(), and failed is
    // never called.
    if (s.testMode || opener.isEmpty()) {
        const QString refused = openUrl(url);
        // The exchange comes last in the condition, so a refused opening leaves the early exit set
        // for the next one. The zero timer delivers the failure from the event loop, after this
        // function has returned, as in real use.
        if (refused.isEmpty() && s.testMode && std::exchange(s.earlyExit, false)) {
            QTimer::singleShot(
                0, qApp, [failed] { failed(QStringLiteral("программа завершилась с ошибкой")); });
        }
        return refused;
    }
    // The opener runs the viewer, or hands it to the desktop and ends; its
    // exit status says whether the viewer could start. It runs detached, so
    // that a viewer open at our end stays open, and leaves its status in a
    // file of ours, looked at until the watch is over.
    auto status = std::make_shared<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-opener-XXXXXX")));
    if (!status->open()) {
        return openUrl(url);
    }
    // Closing keeps the file on disk under its name; it is removed when the last shared pointer to
    // it goes.
    status->close();
    // The arguments after the script become $0 (opener), $1 (address) and $2 (status file). Passed
    // this way, spaces and quotes in a path are not read as shell syntax. The -f test keeps a
    // viewer that ends after the watch from creating the removed file anew.
    const QString report =
        QStringLiteral("\"$0\" \"$1\"; code=$?; [ -f \"$2\" ] && echo $code > \"$2\"");
    QProcess opening;
    opening.setProgram(QStringLiteral("/bin/sh"));
    opening.setArguments({QStringLiteral("-c"), report, opener,
                          url.isLocalFile() ? url.toLocalFile() : url.toString(),
                          status->fileName()});
    opening.setStandardInputFile(QProcess::nullDevice());
    opening.setStandardOutputFile(QProcess::nullDevice());
    opening.setStandardErrorFile(QProcess::nullDevice());
    if (!opening.startDetached()) {
        return notOpened(url);
    }
    // The application owns the timer, so a watch still running at exit is deleted with it.
    auto *poll = new QTimer(QCoreApplication::instance());
    auto watched = std::make_shared<QElapsedTimer>();
    watched->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, status, watched, watchMs, failed] {
        QFile file(status->fileName());
        // Empty means the opener is still running, 0 that it ended well, and anything else is its
        // error code.
        const QByteArray code = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : "";
        if (!code.isEmpty() && code != "0") {
            failed(QStringLiteral("программа просмотра завершилась с ошибкой (код %1)")
                       .arg(QString::fromLatin1(code)));
        }
        // Either an exit code or the end of the time stops the watch. Deletion is deferred because
        // this lambda belongs to the timer being deleted.
        if (!code.isEmpty() || watched->elapsed() >= watchMs) {
            poll->deleteLater(); // the file goes with it
        }
    });
    poll->start(50);
    return QString();
}

QString startProgram(const QString &program, const QStringList &arguments)
{
    const bool started = state().testMode ? recorded({QUrl(), program, arguments})
                                          : QProcess::startDetached(program, arguments);
    return started ? QString() : notStarted(program);
}

Handler defaultHandler(const QStringList &mimeTypes)
{
    if (state().testMode) {
        return state().handler;
    }
    // the desktop's own answer: the program its opener would start
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        return Handler::Unknown;
    }
    for (const QString &type : mimeTypes) {
        QProcess process;
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
        // This blocks the calling thread. A query that does not start or finish in 3 seconds gives
        // Unknown at once, without trying the remaining types, so that a stuck tool is not waited
        // for again.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(1000);
            return Handler::Unknown;
        }
        // Success with no output means that no program is set for this type, so the next one is
        // tried. None is returned only after all of them.
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
            !process.readAllStandardOutput().trimmed().isEmpty()) {
            return Handler::Registered;
        }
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

void setNextEarlyExit()
{
    state().earlyExit = true;
}

QList<Request> requests()
{
    return state().requests;
}

// Test mode itself stays as it was; only the queued answers, the record and the preset behaviour
// are reset.
void clearRecord()
{
    State &s = state();
    s.results.clear();
    s.requests.clear();
    s.handler = Handler::Registered;
    s.earlyExit = false;
}

} // namespace Launcher
