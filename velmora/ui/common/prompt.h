// Velmora's message and file-dialog seam.
// Mirrors grelfin/ui/prompt.h; a fix here belongs there too.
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
namespace Prompt {

enum class Icon { Information, Warning, Critical, Question };

// Shows a message with one OK button.
void message(QWidget *parent, const QString &caption, const QString &text,
             Icon icon = Icon::Information);
// mirror: own {
// "Информация" with the information icon: a condition the user can correct.
void info(QWidget *parent, const QString &text);
// "Ошибка" with the error icon.
void error(QWidget *parent, const QString &text);

// A question with the given buttons; returns the button chosen (in a test
// without an answer given: defaultButton).
QMessageBox::StandardButton ask(QWidget *parent, const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                Icon icon = Icon::Question);

// File dialogs; an empty result means the user cancelled. They are
// read-only (no rename, delete or new folder), so a pupil cannot change the
// files around the program from inside them. The open dialog takes any name,
// also of a file that does not exist yet. Where filter offers several
// formats, *selectedFilter receives the one the user chose.
QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString(),
                 QString *selectedFilter = nullptr);
// The file the caller will really write for a chosen name (a name with an
// extension appended, say); empty: the chosen name itself.
using WrittenAs = std::function<QString(const QString &chosen)>;
// When that file exists the user is asked whether to replace it, by its own
// name; "Нет" shows the dialog again. Where filter offers several formats
// (";;" between), selectedFilter holds the one chosen first and receives
// the one the user chose, before writtenAs is asked.
QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName = QString(),
                 const WrittenAs &writtenAs = {}, QString *selectedFilter = nullptr);
// The text of that question.
QString replaceQuestion(const QString &path);

void beep();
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
// Answers for the next openFile()/saveFile() calls; without one, they return "" (cancel).
// filter: the format chosen in the dialog; empty keeps the one chosen first.
void setNextFileName(const QString &path, const QString &filter = QString());
int beeps();
// mirror: }

} // namespace Prompt
