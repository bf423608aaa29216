// The start folder of an installed Grelfin, filled from the data folder.
#pragma once

#include <QString>
#include <QStringList>

// Where an installed Grelfin keeps its start folder. Installed, the program's
// files lie read-only in a data folder; each user draws in a start folder of
// their own that is filled from it. Run from a build tree, the program's
// folder holds the files and the current folder stays the start folder.
namespace grelfin::startfiles {

// The files the program needs beside it; "pict" holds the sample tables.
QStringList requiredFiles();

// The installed data folder of a program in programFolder: "../share/grelfin"
// from it, when the program's folder itself holds no start files. Empty when
// the program runs from a build tree or the data is not there.
QString installedDataFolder(const QString &programFolder);

// The per-user start folder, ~/.local/share/Grelfin on Linux.
QString userStartFolder();

// Copies into target every required file it lacks, and the sample tables
// when target has no "pict" folder yet. Nothing already there is replaced,
// so a pupil's "pic" and pictures stay as they are. An error text, or empty.
[[nodiscard]] QString fill(const QString &data, const QString &target);

} // namespace grelfin::startfiles
