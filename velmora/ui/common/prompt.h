// Velmora's message and file-dialog seam. Grelfin keeps its own copy in
// grelfin/ui/prompt.h: a fix here belongs there too.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The one seam for Velmora's message boxes, file dialogs and the beep.
// The real side shows QMessageBox/QFileDialog; in test mode every call is
// recorded and answered from queues, so no test ever blocks on a modal window.
namespace Prompt {

enum class Icon { Information, Warning, Critical, Question };

// Shows a message with one OK button.
void message(QWidget *parent, const QString &caption, const QString &text,
             Icon icon = Icon::Information);
// "Информация" with the information icon: a condition the user can correct.
void info(QWidget *parent, const QString &text);
// "Ошибка" with the error icon.
void error(QWidget *parent, const QString &text);

// A question with the given buttons; returns the button chosen.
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

// --- test side ---
struct Shown
{
    QString caption;
    QString text;
    Icon icon;
};

void setTestMode(bool on);
bool testMode();
// Answers for the next ask() calls, in order; without one, ask() returns defaultButton.
void setNextAnswer(QMessageBox::StandardButton answer);
// Answers for the next openFile()/saveFile() calls; without one, they return "" (cancel).
// filter: the format chosen in the dialog; empty keeps the one chosen first.
void setNextFileName(const QString &path, const QString &filter = QString());
// Everything message() and ask() showed since the last clearRecord(), oldest first.
QList<Shown> shown();
// Folders, filters and captions the file dialogs were opened with.
struct FileDialogCall
{
    QString caption;
    QString folder;
    QString filter;
    QString initialName;
};
QList<FileDialogCall> fileDialogs();
int beeps();
void clearRecord();

} // namespace Prompt
