// Velmora's own folder and the folder where new tests are saved.
#pragma once

#include <QString>

// Velmora's own folder (help file, sample tests, a shipped "base.mdb") and
// the folder where new tests start.
namespace programfolder {

// The program's folder for an executable in exeFolder: exeFolder itself when
// the help file lies there (a build tree, an unpacked copy); otherwise the
// installed data folder, found from exeFolder so that an installed tree works
// wherever it is unpacked.
QString pathFor(const QString &exeFolder);
// Where new tests are saved by default: the program's folder when it is the
// executable's own, writable and not in a build tree; else userTestsFolder(),
// made unless create is false (a report changes nothing on disk).
QString testsFolderFor(const QString &exeFolder, bool create = true);

// The same for this program; tests stand a folder of their own in for the
// executable's folder (empty: the real one).
QString path();
QString testsFolder(bool create = true);
void setPath(const QString &exeFolder);

// A folder of a build tree: a clean build would delete what is saved there.
bool isBuildFolder(const QString &folder);
// "Тесты Velmora" in the user's documents folder; testsFolder() creates it.
QString userTestsFolder();

} // namespace programfolder
