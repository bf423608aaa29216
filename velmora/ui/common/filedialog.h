// SharedFileDialog: the open/save dialog the add, new-test and edit commands share.
#pragma once

#include "prompt.h"

#include <QString>

class QWidget;

// The shared open/save dialog of the add, new-test and edit commands,
// shown through the Prompt seam.
class SharedFileDialog
{
public:
    QString DialogTitle;
    QString Filter;    // description and pattern pairs: "Файл теста|*.vlm"
    QString InitDir;   // empty: the program's own folder
    QString FileName;  // full path; also the initial content of the name box
    QString FileTitle; // the name without folder

    // Before a command shows the dialog: no name or title left from an earlier
    // command, the given filter, the given folder (empty: the program's own).
    void Prepare(const QString &filter, const QString &folder = {});

    // On confirmation set FileName and FileTitle; on cancel leave both.
    void ShowOpen(QWidget *parent);
    // writtenAs: the file the caller will write for a chosen name, which the
    // replace question names.
    void ShowSave(QWidget *parent, const Prompt::WrittenAs &writtenAs = {});

    // "Файл теста|*.vlm|Все|*.*" -> "Файл теста (*.vlm);;Все (*.*)"
    static QString qtFilter(const QString &filter);

private:
    void show(QWidget *parent, bool save, const Prompt::WrittenAs &writtenAs);
};
