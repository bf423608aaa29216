/*
 * Builds the addresses of the help file, the mail and the web page and hands them to Launcher,
 * whose success or failure becomes an Outcome. The help file is the one target checked beforehand,
 * so it alone can be Missing.
 */
#include "helpcommands.h"

#include "launcher.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace helpcommands {

namespace {
Outcome outcome(bool ok)
{
    return ok ? Outcome::Opened : Outcome::Failed;
}

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

// An empty folder goes back to programfolder::path(); the change counts from the next
// helpFilePath() call.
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

// The subject is joined without escaping, so a '&' in it would start another mail field.
QUrl mailUrl()
{
    return QUrl(QStringLiteral("mailto:") + kContactAddress + QStringLiteral("?Subject=") +
                kMailSubject);
}

QUrl webUrl()
{
    return QUrl(kWebAddress);
}

Outcome openHelp()
{
    const QString path = helpFilePath();
    if (!QFileInfo::exists(path))
        return Outcome::Missing;
#ifdef Q_OS_WIN
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("hh.exe"));
    // Without the viewer the file goes to openUrl(), as on other systems.
    if (!viewer.isEmpty())
        return outcome(Launcher::startProgram(viewer, {QDir::toNativeSeparators(path)}));
#endif
    return outcome(Launcher::openUrl(QUrl::fromLocalFile(path)));
}

Outcome sendMail()
{
    return outcome(Launcher::openUrl(mailUrl()));
}

Outcome openWebPage()
{
#ifdef Q_OS_WIN
    const QString browser = QStringLiteral("c:\\program files\\internet explorer\\iexplore.exe");
    if (QFileInfo::exists(browser))
        return outcome(Launcher::startProgram(browser, {kWebAddress}));
#endif
    return outcome(Launcher::openUrl(webUrl()));
}

} // namespace helpcommands
