// What `velmora --folders` prints: where the program finds and keeps its files.
#pragma once

#include <QString>

namespace foldersreport {

// One line each, in *report: the program's folder, help, samples, new tests,
// settings, the system-wide file, the results database, the records waiting
// and the results server (any password blanked). Creates nothing. "" or
// what is missing (the help file, the sample tests).
[[nodiscard]] QString report(QString *report);

} // namespace foldersreport
