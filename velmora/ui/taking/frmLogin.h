// frmLogin, the sign-in window before a run.
#pragma once

#include "taking/testrunservices.h"

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class RunJournal;
class testr;
struct RunJournalState;

// The sign-in window: asks for the pupil's first and last name before a run.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    // The name exactly as typed, set by a successful sign-in.
    QString username;

    // Shows the sign-in for the test at testPath and, once accepted, runs the
    // whole test through the test window and the result window. A test file
    // whose question count is unusable is refused with a message first.
    static void RunTest(QWidget *parent, const QString &testPath, const TestRunServices &services);
    // Goes on with a run cut off at the question after its last answer (or at
    // its result window), kept by the claimed journal, and runs it to the end
    // as RunTest does.
    static void ResumeRun(QWidget *parent, RunJournal &journal, const RunJournalState &state,
                          const TestRunServices &services);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdOK_Click();
    // The test window and the result window of a run; the journal, when
    // given, keeps the run until its record is stored.
    static void runToResult(QWidget *parent, testr &run, const QString &username,
                            const TestRunServices &services, RunJournal *journal,
                            const RunJournalState *resume);

    QLabel *m_label;
    QLineEdit *txtlogin;
    QPushButton *cmdOK;
};
