// Velmora's command line: files to add, --help, --version and the folders report.
#pragma once

#include <QStringList>

class QCoreApplication;

// What Velmora takes from its command line: test files to add (that is how a
// double click on a ".vlm" arrives), and the usual --help and --version.
namespace commandline {

// Ends the program after printing when asked for help, the version or the
// folders; otherwise returns the files given.
QStringList parse(const QCoreApplication &app);

// Where the program finds its files, one line each, in *report; "" or what
// is missing (the help file, the sample tests).
[[nodiscard]] QString foldersReport(QString *report);

} // namespace commandline
