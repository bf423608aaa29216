// Grelfin's message and file-dialog seam.
// Mirrors velmora/ui/common/prompt.h; a fix here belongs there too.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's one seam for message boxes and file dialogs. The real side
// shows QMessageBox/QFileDialog, with message texts as plain text, never
// markup; in test mode every call is recorded and answered from queues, so no
// test ever blocks on a modal window.
namespace grelfin::Prompt {

enum class Icon { Information, Warning, Critical, Question };

// Shows a message with one OK button.
void message(QWidget *parent, const QString &caption, const QString &text,
             Icon icon = Icon::Information);
// mirror: own {
// The standard error box: the program's title and the error icon.
void error(QWidget *parent, const QString &text);
// A plain notice with an OK button under the program's title.
void info(QWidget *parent, const QString &text);
// OK / Cancel with the question icon; true for OK (Cancel or closing the box:
// false; in a test without an answer given: Cancel).
bool confirm(QWidget *parent, const QString &text);

// File dialogs; an empty result means the user cancelled. saveFile replaces
// an existing file without asking (the table's own save); saveExport asks
// first. All are read-only: files and folders cannot be
// renamed, deleted or made from them.
// Where filter offers several formats, *chosenFilter gets the one picked.
QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString(),
                 QString *chosenFilter = nullptr);
QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString());
// The file the caller will really write for a chosen name (the name with
// its extension, say).
using WrittenAs = std::function<QString(const QString &chosen)>;
// A save dialog for a file made from the picture (a PDF, a picture file):
// when the file written would be one that exists, the user is asked whether
// to replace it, by its name; "Нет" shows the dialog again. *chosenFilter,
// where given, is set before writtenAs is asked.
QString saveExport(QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filters, const QString &initialName, const WrittenAs &writtenAs,
                   QString *chosenFilter = nullptr);
// The text of that question.
QString replaceQuestion(const QString &path);
// An open dialog that lets nothing be renamed or deleted in it.
QString openFileReadOnly(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, const QString &initialName = QString());
// mirror: }

// --- test side ---
struct Shown
{
    QString caption;
    QString text;
    Icon icon;
};
// Folders, filters and captions the file dialogs were opened with.
struct FileDialogCall
{
    bool save = false;
    QString caption;
    QString folder;
    QString filter;
    QString initialName;
    bool readOnly = true;
};

void setTestMode(bool on);
bool testMode();
// Answers for the next questions, in order; without one, a question gets the
// answer its own comment names.
void setNextAnswer(QMessageBox::StandardButton answer);
// Everything shown since the last clearRecord(), oldest first.
QList<Shown> shown();
QList<FileDialogCall> fileDialogs();
void clearRecord();
// mirror: own {
// Answers for the next file dialogs; without one, they return "" (cancel).
void setNextFileName(const QString &path);
// The filter saveExport() reports next; without one, the first of its filters.
void setNextFilter(const QString &filter);
// mirror: }

} // namespace grelfin::Prompt
