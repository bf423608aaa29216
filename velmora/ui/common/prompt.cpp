/*
 * Funnels message boxes, file dialogs and beeps through one process-wide State, so that windows
 * can run without a user. With test mode off, the calls go to Qt and nothing is recorded. With it
 * on, no box opens: each call is noted in the record and takes its result from a queue filled
 * beforehand. A test therefore turns the mode on and queues its answers before it triggers the
 * command, then reads the record.
 */
#include "prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QQueue>

namespace Prompt {

namespace {
struct State
{
    bool testMode = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QList<Shown> shown;
    QList<FileDialogCall> dialogs;
    int beeps = 0;
};

// A local static is built on first use, so callers never meet an unconstructed State, whatever the
// order of static initialisation.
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
    // Reached only by a value outside the enumeration, such as a cast integer.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton showBox(QWidget *parent, const QString &caption, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, Icon icon)
{
    State &s = state();
    if (s.testMode) {
        s.shown.append({caption, text, icon});
        // Answers are used up in the order queued, then the default applies: with one Yes queued
        // and a default of No, two questions return Yes and then No. Plain messages pass through
        // here too and also consume an answer.
        return s.answers.isEmpty() ? defaultButton : s.answers.dequeue();
    }
    QMessageBox box(boxIcon(icon), caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // texts may quote file content: never markup
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QString fileDialog(bool save, QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filter, const QString &initialName)
{
    State &s = state();
    if (s.testMode) {
        // The record does not tell open from save; a test has to know which one it triggered.
        s.dialogs.append({caption, folder, filter, initialName});
        // An empty queue gives an empty name, the same result as a cancelled dialog.
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    }
    // Qt takes folder and suggested name as one path, so the name is joined on only when there is
    // one.
    const QString start = initialName.isEmpty() ? folder : folder + u'/' + initialName;
    return save ? QFileDialog::getSaveFileName(parent, caption, start, filter)
                : QFileDialog::getOpenFileName(parent, caption, start, filter);
}
} // namespace

void message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    showBox(parent, caption, text, QMessageBox::Ok, QMessageBox::Ok, icon);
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
    return showBox(parent, caption, text, buttons, defaultButton, icon);
}

QString openFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName)
{
    return fileDialog(false, parent, caption, folder, filter, initialName);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &folder,
                 const QString &filter, const QString &initialName)
{
    return fileDialog(true, parent, caption, folder, filter, initialName);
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

void setTestMode(bool on)
{
    // Switching the mode leaves queues and records as they are; clearRecord empties them.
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

void setNextFileName(const QString &path)
{
    state().fileNames.enqueue(path);
}

QList<Shown> shown()
{
    // Returned by value, so the caller's list survives a later clearRecord.
    return state().shown;
}

QList<FileDialogCall> fileDialogs()
{
    return state().dialogs;
}

int beeps()
{
    return state().beeps;
}

void clearRecord()
{
    State &s = state();
    // Unused answers go as well, or they would reach the next test's questions. The mode itself
    // stays on or off.
    s.answers.clear();
    s.fileNames.clear();
    s.shown.clear();
    s.dialogs.clear();
    s.beeps = 0;
}

} // namespace Prompt
