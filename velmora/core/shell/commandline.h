// Velmora's command line: files to add, --help, --version and the folders report.
#pragma once

#include <QString>
#include <QStringList>

// What Velmora takes from its command line: test files to add (that is how a
// double click on a ".vlm" arrives), --help, --version and --folders. It is
// read before any window exists, so that these answer over ssh too.
namespace commandline {

enum class Action { Run, Help, Version, Folders, Wrong };

struct Request
{
    Action action = Action::Run;
    QStringList files; // Run: the tests to add and select
    QString wrong;     // Wrong: what is wrong, in Russian
};

// Reads the arguments, the program's name first; needs no application
// object. An option it does not know gives Wrong: before the application
// exists that may still be one of Qt's own (-platform, -display).
Request parse(const QStringList &arguments);

QString helpText();
QString versionText();

// A connection string to show: any password in it blanked.
QString withoutPassword(const QString &connection);

} // namespace commandline
