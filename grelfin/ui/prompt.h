// Grelfin's message and file-dialog seam. Velmora keeps its own copy in
// velmora/ui/common/prompt.h: a fix here belongs there too.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

// Grelfin's one seam for message boxes and file dialogs. The real side shows
// QMessageBox/QFileDialog; in test mode every call is recorded and answered
// from queues, so no test ever waits on a modal window.
namespace grelfin::Prompt {

enum class Icon { Information, Warning, Critical, Question };

void message(QWidget *parent, const QString &caption, const QString &text,
             Icon icon = Icon::Information);
// The standard error box: the program's title and the error icon.
void error(QWidget *parent, const QString &text);
// A plain notice with an OK button under the program's title.
void info(QWidget *parent, const QString &text);
// OK / Cancel with the question icon; true for OK (Cancel or closing the box: false).
bool confirm(QWidget *parent, const QString &text);

// Message texts are plain text, never markup.
// File dialogs; an empty result means the user cancelled. A save dialog
// replaces an existing file without asking. Both are read-only: files and
// folders cannot be renamed, deleted or made from them.
// Where filter offers several formats, *chosenFilter gets the one picked.
QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString(),
                 QString *chosenFilter = nullptr);
QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString());
// A save dialog with several filters (";;" between them); *chosenFilter gets
// the one the user picked.
QString saveFileAs(QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filters, const QString &initialName, QString *chosenFilter);
// An open dialog that lets nothing be renamed or deleted in it.
QString openFileReadOnly(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, const QString &initialName = QString());

// --- test side ---
struct Shown
{
    QString caption;
    QString text;
    Icon icon;
};
struct FileDialogCall
{
    bool save;
    QString caption;
    QString folder;
    QString filter;
    QString initialName;
    bool readOnly = false;
};

void setTestMode(bool on);
bool testMode();
// Answers for the next confirm() calls, in order (QMessageBox::Ok or Cancel);
// without one, confirm() answers Cancel.
void setNextAnswer(QMessageBox::StandardButton answer);
// Answers for the next file dialogs; without one, they return "" (cancel).
void setNextFileName(const QString &path);
// The filter saveFileAs() reports next; without one, the first of its filters.
void setNextFilter(const QString &filter);
// Everything shown since the last clearRecord(), oldest first.
QList<Shown> shown();
QList<FileDialogCall> fileDialogs();
void clearRecord();

} // namespace grelfin::Prompt
