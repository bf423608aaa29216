// Both sides of the seam: message boxes and file dialogs, or the queues of a
// test. Mirrors grelfin/ui/prompt.cpp; a fix here belongs there too.
#include "prompt.h"

// mirror: own {
#include <QApplication>
#include <QDir>
#include <QFileInfo>
// mirror: }

#include <QFileDialog>
#include <QQueue>

namespace Prompt {

namespace {
// What the seam remembers between calls. The queues are filled by a test and emptied from the
// front; the lists grow with each box or dialog until clearRecord().
struct State
{
    bool testMode = false;
    QQueue<QMessageBox::StandardButton> answers;
    QList<Shown> shown;
    QList<FileDialogCall> dialogs;
    // mirror: own {
    QQueue<std::pair<QString, QString>> fileNames; // name, filter chosen
    int beeps = 0;
    // mirror: }
};

// Created on first use and then shared by all functions here, so entries left by one test are met
// by the next unless clearRecord() runs in between.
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
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new Icon is not handled.
    return QMessageBox::NoIcon;
}

// A box with the given buttons; a test gets its next answer, else testDefault.
QMessageBox::StandardButton showBox(QWidget *parent, const QString &caption, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton testDefault, Icon icon)
{
    State &s = state();
    // Returns before a QMessageBox is created, so nothing can block. message() comes through here
    // as well, so a queued answer is used up by the next box of either kind.
    if (s.testMode) {
        s.shown.append({caption, text, icon});
        return s.answers.isEmpty() ? testDefault : s.answers.dequeue();
    }
    QMessageBox box(boxIcon(icon), caption, text, buttons, parent);
    // file names, typed values and file content are shown as they are, never as markup
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

// mirror: own {
void clearOwnRecord(State &s)
{
    s.fileNames.clear();
    s.beeps = 0;
}

QString showFileDialog(bool save, QWidget *parent, const QString &caption, const QString &folder,
                       const QString &filter, const QString &initialName,
                       QString *selectedFilter = nullptr)
{
    State &s = state();
    if (s.testMode) {
        // Recorded before the answer is looked up, so a cancelled dialog is listed too. The last
        // value is readOnly, a constant that mirrors the ReadOnly option set below; the two have
        // to change together.
        s.dialogs.append({save, caption, folder, filter, initialName, true});
        if (s.fileNames.isEmpty()) {
            return QString();
        }
        const auto [name, chosen] = s.fileNames.dequeue();
        if (selectedFilter && !chosen.isEmpty()) {
            *selectedFilter = chosen;
        }
        return name;
    }
    // Qt's own dialog: a desktop's native one cannot be made read-only.
    QFileDialog dialog(parent, caption, folder, filter);
    // Qt's own overwrite question is off because saveFile() asks instead, about the file that will
    // really be written and not the name typed.
    dialog.setOptions(QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (selectedFilter && !selectedFilter->isEmpty()) {
        dialog.selectNameFilter(*selectedFilter);
    }
    if (!initialName.isEmpty()) {
        dialog.selectFile(initialName);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    if (selectedFilter) {
        *selectedFilter = dialog.selectedNameFilter();
    }
    // value(0) yields an empty string for an empty list, which callers take as a cancel.
    return dialog.selectedFiles().value(0);
}
// mirror: }
} // namespace

void message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    showBox(parent, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, icon);
}

// mirror: own {
QString replaceQuestion(const QString &path)
{
    return QStringLiteral("Файл «%1» уже существует.\nЗаменить его?")
        .arg(QDir::toNativeSeparators(path));
}

void info(QWidget *parent, const QString &text)
{
    message(parent, QStringLiteral("Информация"), text, Icon::Information);
}

void error(QWidget *parent, const QString &text)
{
    message(parent, QStringLiteral("Ошибка"), text, Icon::Critical);
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, Icon icon)
{
    // defaultButton is passed twice: as the preselected button of the real box and as the answer
    // in a test that queued none.
    return showBox(parent, caption, text, buttons, defaultButton, defaultButton, icon);
}

QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName, QString *selectedFilter)
{
    return showFileDialog(false, parent, caption, folder, filter, initialName, selectedFilter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName, const WrittenAs &writtenAs,
                 QString *selectedFilter)
{
    QString name = initialName;
    QString start = folder;
    // Ends in one of three ways: the user cancels, the target does not exist yet, or the user
    // agrees to replace it. In a test, a "No" takes the next queued file name, and an empty queue
    // counts as a cancel, so the loop cannot run on.
    for (;;) {
        const QString chosen =
            showFileDialog(true, parent, caption, start, filter, name, selectedFilter);
        if (chosen.isEmpty()) {
            return chosen;
        }
        // Only the check uses the target. If writtenAs turns "/d/a" into "/d/a.pdf", the question
        // is about "/d/a.pdf" but "/d/a" is returned, so the caller has to apply the same rule
        // again before writing.
        const QString target = writtenAs ? writtenAs(chosen) : chosen;
        if (!QFileInfo::exists(target) ||
            ask(parent, QStringLiteral("Информация"), replaceQuestion(target),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
            return chosen;
        }
        // Reopens where the user was, with the name as chosen and without what writtenAs added.
        // The chosen format survives too, because selectedFilter is read back when the next dialog
        // is set up.
        const QFileInfo again(chosen);
        start = again.absolutePath();
        name = again.fileName();
    }
}

void beep()
{
    State &s = state();
    if (s.testMode) {
        ++s.beeps;
        return;
    }
    QApplication::beep();
}
// mirror: }

void setTestMode(bool on)
{
    // Switches the mode only; queued answers and records stay until clearRecord().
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
    // Returned by value, so a list a test holds does not grow with later messages.
    return state().shown;
}

QList<FileDialogCall> fileDialogs()
{
    return state().dialogs;
}

void clearRecord()
{
    // Also drops answers and file names that were queued but never used; the test mode itself
    // stays as it is.
    State &s = state();
    s.answers.clear();
    s.shown.clear();
    s.dialogs.clear();
    clearOwnRecord(s);
}

// mirror: own {
void setNextFileName(const QString &path, const QString &filter)
{
    state().fileNames.enqueue({path, filter});
}

int beeps()
{
    return state().beeps;
}
// mirror: }

} // namespace Prompt
