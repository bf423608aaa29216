// Both sides of the seam: message boxes and file dialogs, or the queues of a
// test. Mirrors velmora/ui/common/prompt.cpp; a fix here belongs there too.
#include "prompt.h"

// mirror: own {
#include "appinfo.h"

#include <QDir>
#include <QFileInfo>
// mirror: }

#include <QFileDialog>
#include <QQueue>

namespace grelfin::Prompt {

namespace {
// The record and the prepared answers of test mode. Questions, file names and filters have
// separate queues, so a test fills each in the order in which that kind of call will come.
struct State
{
    bool testMode = false;
    QQueue<QMessageBox::StandardButton> answers;
    QList<Shown> shown;
    QList<FileDialogCall> dialogs;
    // mirror: own {
    QQueue<QString> fileNames;
    // Consumed when a caller asks for the chosen filter; a dialog opened without chosenFilter
    // leaves this queue as it is.
    QQueue<QString> filters;
    // mirror: }
};

// One instance shared by the functions here, created on first use so that it does not depend on
// the order in which static objects are set up.
State &state()
{
    static State s;
    return s;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box with the given buttons; a test gets its next answer, else testDefault.
QMessageBox::StandardButton showBox(QWidget *parent, const QString &caption, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton testDefault, Icon icon)
{
    State &s = state();
    // Decided before a QMessageBox is made, so test mode opens no window. The call is recorded
    // even when no answer is waiting.
    if (s.testMode) {
        s.shown.append({caption, text, icon});
        return s.answers.isEmpty() ? testDefault : s.answers.dequeue();
    }
    QMessageBox box(boxIcon(icon), caption, text, buttons, parent);
    // file names, typed values and file content are shown as they are, never as markup
    box.setTextFormat(Qt::PlainText);
    // What Enter presses in the real box. It is separate from testDefault: confirm offers OK here,
    // yet an unanswered test gets Cancel.
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

// mirror: own {
void clearOwnRecord(State &s)
{
    s.fileNames.clear();
    s.filters.clear();
}

// Common path of the open and save dialogs. save picks which one is shown, while readOnly goes
// into the test record and does not alter the real dialog's options.
QString fileDialog(bool save, QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filter, const QString &initialName,
                   QString *chosenFilter = nullptr, bool readOnly = false)
{
    State &s = state();
    if (s.testMode) {
        s.dialogs.append({save, caption, folder, filter, initialName, readOnly});
        // Set before the file name is returned, as saveExport's callers may read the filter while
        // working out the written name. Without a queued filter, the text before the first ";;" is
        // taken.
        if (chosenFilter) {
            *chosenFilter = s.filters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0)
                                                : s.filters.dequeue();
        }
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    }
    // Qt takes the folder and the proposed name as one path: "C:/pict" and "a.png" give
    // "C:/pict/a.png".
    const QString start = initialName.isEmpty() ? folder : folder + u'/' + initialName;
    // no renaming, deleting or new folders from inside a dialog
    const QFileDialog::Options options = QFileDialog::ReadOnly;
    if (save) {
        // Qt would ask about the name as typed, which may differ from the file written once an
        // extension is added. saveExport asks about the real target instead, and saveFile asks
        // nothing.
        return QFileDialog::getSaveFileName(parent, caption, start, filter, chosenFilter,
                                            options | QFileDialog::DontConfirmOverwrite);
    }
    return QFileDialog::getOpenFileName(parent, caption, start, filter, chosenFilter, options);
}
// mirror: }
} // namespace

void message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    showBox(parent, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, icon);
}

// mirror: own {
void error(QWidget *parent, const QString &text)
{
    message(parent, applicationTitle(), text, Icon::Critical);
}

void info(QWidget *parent, const QString &text)
{
    message(parent, applicationTitle(), text, Icon::Information);
}

bool confirm(QWidget *parent, const QString &text)
{
    // Closing the box counts as Cancel, so comparing with OK treats it as a refusal.
    return showBox(parent, QStringLiteral("Подтверждение"), text,
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel,
                   Icon::Question) == QMessageBox::Ok;
}

QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName, QString *chosenFilter)
{
    return fileDialog(false, parent, caption, folder, filter, initialName, chosenFilter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName)
{
    return fileDialog(true, parent, caption, folder, filter, initialName);
}

// Repeats the dialog until the user cancels, picks a name whose target is free, or agrees to
// replace the file.
QString saveExport(QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filters, const QString &initialName, const WrittenAs &writtenAs,
                   QString *chosenFilter)
{
    QString name = initialName;
    QString start = folder;
    for (;;) {
        // In a test each round takes the next queued name; when the queue runs dry the empty
        // result counts as a cancel, which ends the loop.
        const QString chosen =
            fileDialog(true, parent, caption, start, filters, name, chosenFilter);
        if (chosen.isEmpty()) {
            return chosen;
        }
        const QString target = writtenAs(chosen);
        // The existence test comes first, so a free name brings up no question.
        if (!QFileInfo::exists(target) ||
            showBox(parent, applicationTitle(), replaceQuestion(target),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No,
                    Icon::Question) == QMessageBox::Yes) {
            // Returns the name as chosen, not target. The caller must apply the same rule as
            // writtenAs, or it would write a file the user was not asked about.
            return chosen;
        }
        // After a refusal the dialog opens in the folder and with the name last chosen, so a small
        // change to the name is enough.
        const QFileInfo again(chosen);
        start = again.absolutePath();
        name = again.fileName();
    }
}

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("Файл «%1» уже существует.\nЗаменить его?")
        .arg(QDir::toNativeSeparators(path));
}

QString openFileReadOnly(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, const QString &initialName)
{
    return fileDialog(false, parent, caption, folder, filter, initialName, nullptr, true);
}
// mirror: }

void setTestMode(bool on)
{
    // Leaves the queues and records alone; clearRecord empties those.
    state().testMode = on;
}

bool testMode()
{
    return state().testMode;
}

void setNextAnswer(QMessageBox::StandardButton answer)
{
    state().answers.enqueue(answer);
}

QList<Shown> shown()
{
    // Hands out a copy, so later messages do not change a list that a test already holds.
    return state().shown;
}

QList<FileDialogCall> fileDialogs()
{
    return state().dialogs;
}

// Drops unused answers together with the records, which keeps one test's leftovers from answering
// the next one's questions. The test mode itself stays as set.
void clearRecord()
{
    State &s = state();
    s.answers.clear();
    s.shown.clear();
    s.dialogs.clear();
    clearOwnRecord(s);
}

// mirror: own {
void setNextFileName(const QString &path)
{
    // An empty string may be queued too and acts as a cancelled dialog.
    state().fileNames.enqueue(path);
}

void setNextFilter(const QString &filter)
{
    state().filters.enqueue(filter);
}
// mirror: }

} // namespace grelfin::Prompt
