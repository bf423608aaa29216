// What the help, mail and web commands hand to the system, written the same
// way on every system, so a test names the target and not the system's way.
#pragma once

#include "shell/launcher.h"
#include "system/platform.h"

#include <QDir>
#include <QString>
#include <QUrl>

// A recorded request: the address opened, or the program with its arguments.
inline QString handedOn(const Launcher::Request &request)
{
    if (request.program.isEmpty())
        return request.url.toString();
    return (QStringList{request.program} + request.arguments).join(u' ');
}

// The request the commands make for a target on this system: where the
// system has a help viewer or a browser of its own (Windows: hh.exe and
// Internet Explorer), help.chm and the web page go to that program.
inline QString handedOn(const QUrl &target)
{
    if (target.isLocalFile() && target.toLocalFile().endsWith(QStringLiteral(".chm"))) {
        if (const QString viewer = platform::helpViewer(); !viewer.isEmpty())
            return viewer + u' ' + QDir::toNativeSeparators(target.toLocalFile());
    }
    if (target.scheme().startsWith(QStringLiteral("http"))) {
        if (const QString browser = platform::webBrowser(); !browser.isEmpty())
            return browser + u' ' + target.toString();
    }
    return target.toString();
}

// Whether help goes to a viewer the system always has, without asking the
// desktop for one.
inline bool systemHelpViewer()
{
    return !platform::helpViewer().isEmpty();
}
