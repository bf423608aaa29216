// The help, mail and web commands, and where the help file lies.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The help, mail and web commands: what they open and how. Each hands the
// request to the system through the Launcher seam and returns at once.
namespace helpcommands {

// The product's own contact endpoints.
inline const QString kContactAddress = QStringLiteral("avtor@velmora.example");
inline const QString kWebAddress = QStringLiteral("https://velmora.example/");
inline const QString kMailSubject = QStringLiteral("Программа Velmora");

// "help.chm" in the program's own folder, wherever it was started from.
QString helpFilePath();
// Tests look for the help file in a folder of their own; empty: the program's folder.
void setProgramFolder(const QString &folder);
// "mailto:" + address + "?Subject=" + subject, the subject as it stands.
QUrl mailUrl();
QUrl webUrl();

// NoViewer: the desktop names no program for compiled help files.
enum class Outcome { Opened, Missing, Failed, NoViewer };

// The compiled-HTML viewer where the system has one, else the default
// handler for the file. Missing when there is no help file to open. When
// the viewer that was started ends with an error at once, failedLater is
// called afterwards on this thread.
Outcome openHelp(const std::function<void()> &failedLater = {});
// What a user reads when neither help.chm nor the help pages inside the
// program could be shown, after openHelp() gave outcome.
QString unavailableMessage(Outcome outcome);
// The default mail program with a new message to the contact address.
Outcome sendMail();
// The classic browser where it is installed, else the default browser.
Outcome openWebPage();

} // namespace helpcommands
