/*
 * Opens the help file, a new mail or the web page by passing each request to Launcher and turning
 * its answer, an empty string or a message, into an Outcome. Help and web first ask the platform
 * for a dedicated program and fall back to the desktop's default handler. Only openHelp() can
 * learn of a failure after it has returned, through its callback.
 */
#include "helpcommands.h"

#include "launcher.h"
#include "programfolder.h"
#include "system/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace helpcommands {

namespace {
// The launcher's reason is not shown: unavailableMessage says it for the user.
// How long a viewer that ends with an error counts as one that did not start.
constexpr int kViewerWatchMs = 5000;

Outcome outcome(const QString &failure)
{
    return failure.isEmpty() ? Outcome::Opened : Outcome::Failed;
}

// The static lives inside the function, so it is built on first use; setProgramFolder() writes it
// through the reference and helpFilePath() reads it on each call. Empty means no override.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString helpFilePath()
{
    const QString &folder = programFolderOverride();
    return QDir(folder.isEmpty() ? programfolder::path() : folder)
        .filePath(QStringLiteral("help.chm"));
}

QUrl mailUrl()
{
    return QUrl(QStringLiteral("mailto:") + kContactAddress + QStringLiteral("?Subject=") +
                kMailSubject);
}

QUrl webUrl()
{
    return QUrl(kWebAddress);
}

Outcome openHelp(const std::function<void()> &failedLater)
{
    const QString path = helpFilePath();
    if (!QFileInfo::exists(path)) {
        return Outcome::Missing;
    }
    // A dedicated viewer is started directly: no handler query, no watch, and so failedLater is
    // never called on this path.
    if (const QString viewer = platform::helpViewer(); !viewer.isEmpty()) {
        return outcome(Launcher::startProgram(viewer, {QDir::toNativeSeparators(path)}));
    }
    // An opener with no program for the type reports success and shows
    // nothing, so ask the desktop first.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // One format can be registered under several names, so the type, its aliases and the vendor
    // name are all asked about. Duplicates go because each name may cost a separate query.
    QStringList types{type.name()};
    types += type.aliases();
    types.append(QStringLiteral("application/vnd.ms-htmlhelp"));
    types.removeDuplicates();
    // Only a definite None stops here. Unknown means the desktop could not be asked, and then
    // opening is still worth trying.
    if (Launcher::defaultHandler(types) == Launcher::Handler::None) {
        return Outcome::NoViewer;
    }
    // a registered viewer that cannot start ends at once with an error
    return outcome(Launcher::openUrlWatched(QUrl::fromLocalFile(path), kViewerWatchMs,
                                            [failedLater](const QString &) {
                                                // The callback is copied into the lambda because it
                                                // runs after openHelp() has returned. It is empty by
                                                // default, and calling an empty std::function
                                                // throws.
                                                if (failedLater) {
                                                    failedLater();
                                                }
                                            }));
}

QString unavailableMessage(Outcome outcome)
{
    QString first;
    switch (outcome) {
    case Outcome::Missing:
        first =
            QStringLiteral("нет файла справки «%1»").arg(QDir::toNativeSeparators(helpFilePath()));
        break;
    case Outcome::NoViewer:
        first = QStringLiteral("в системе нет программы для просмотра файлов справки (.chm)");
        break;
    // Opened shares the text of Failed: a viewer that started may still have ended with an error
    // later.
    case Outcome::Failed:
    case Outcome::Opened:
        first = QStringLiteral("программа просмотра справки не открыла файл «%1»")
                    .arg(QDir::toNativeSeparators(helpFilePath()));
        break;
    }
    return QStringLiteral("Справку открыть не удалось: %1, а страницы справки, встроенные в "
                          "программу, не найдены.")
        .arg(first);
}

Outcome sendMail()
{
    return outcome(Launcher::openUrl(mailUrl()));
}

Outcome openWebPage()
{
    if (const QString browser = platform::webBrowser(); !browser.isEmpty()) {
        return outcome(Launcher::startProgram(browser, {kWebAddress}));
    }
    return outcome(Launcher::openUrl(webUrl()));
}

} // namespace helpcommands
