/*
 * Signs a pupil in and drives a run from the test file to the result window. RunTest checks the
 * file, asks for the name and hands a new run to runToResult; ResumeRun enters the same path with
 * a saved state, or goes straight to the result window when the questions were already answered.
 * The windows are modal and block in exec(), so the run, the journal and the windows can live on
 * the stack and be passed by reference or pointer. The journal is removed after the result window
 * closes, so that a crash while it is open still leaves the run to be offered again.
 */
#include "frmLogin.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "documents/testfile.h"
#include "frmResult.h"
#include "frmtest.h"
#include "taking/runjournal.h"
#include "taking/testr.h"

#include <QDateTime>
#include <QUuid>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora"));

    m_label = new QLabel(QStringLiteral("Введите ваше имя и фамилию:"), this);
    txtlogin = new QLineEdit(this);
    txtlogin->setObjectName(QStringLiteral("txtlogin"));
    txtlogin->setFont(windowhelpers::BoldItalic(9));
    txtlogin->setMinimumWidth(260);
    m_label->setBuddy(txtlogin);
    txtlogin->setAccessibleName(QStringLiteral("Имя и фамилия"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button it is pressed by Enter in the name box.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(txtlogin);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    layout->addLayout(row);
    // The size is taken after the layout is filled and before centring, which needs the final
    // size.
    setFixedSize(sizeHint());
    // centred on the screen, not over the window that opened it
    windowhelpers::CentreOnScreen(this, parentWidget());

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
}

// A refused name leaves the window open with the focus back in the box; exec() in RunTest returns
// only after accept() or a close.
void frmLogin::cmdOK_Click()
{
    const QString text = txtlogin->text();
    const QString problem = testr::SignInProblem(text);
    if (!problem.isEmpty()) {
        Prompt::message(this, QStringLiteral("Velmora"), problem, Prompt::Icon::Information);
        txtlogin->setFocus();
        return;
    }
    // Set before accept(), because RunTest reads it as soon as exec() returns.
    username = text;
    accept();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // no cancel button: only the close box leaves the sign-in
    if (windowhelpers::SwallowEscape(event)) {
        return;
    }
    // Other keys, Enter among them, keep the usual dialog handling; Esc must not get here, as
    // QDialog would reject the window and end the sign-in.
    QDialog::keyPressEvent(event);
}

void frmLogin::RunTest(QWidget *parent, const QString &testPath, const TestRunServices &services)
{
    // Checked before the sign-in opens, so nobody types a name for a test that cannot be run.
    const QString problem = testr::CheckTestFile(testPath);
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
        return;
    }

    frmLogin login(parent);
    if (login.exec() != QDialog::Accepted) {
        return; // closed by its close box: no run
    }

    testr run(testPath);
    // Without a journal folder the run goes on unjournalled, and its record gets an empty key.
    if (services.journalFolder.isEmpty()) {
        runToResult(parent, run, login.username, services, nullptr, nullptr);
        return;
    }
    RunJournal journal(services.journalFolder);
    runToResult(parent, run, login.username, services, &journal, nullptr);
}

void frmLogin::ResumeRun(QWidget *parent, RunJournal &journal, const RunJournalState &state,
                         const TestRunServices &services)
{
    testr run(state.testPath);
    // An empty endCount means questions remain, so the test window opens again with the saved
    // state.
    if (state.endCount.isEmpty()) {
        runToResult(parent, run, state.pupil, services, &journal, &state);
        return;
    }
    // cut off at the result window: the result is shown again and stored
    const RunStep step = run.Resume(state.answers, state.order, state.endCount);
    // The saved answers should bring the run straight to its end. If they do not, the journal is
    // released rather than removed, and the run can be offered again.
    if (step.kind != RunStep::Kind::Finished) {
        Prompt::error(parent, step.message);
        journal.release();
        return;
    }
    // No test window exists on this path to supply the time used, so the text is built from the
    // clocks saved in the journal.
    const QString hl =
        testclocks::timeText(state.clocks.minUsed, state.clocks.secUsed, state.clocks.tickUsed);
    ResultView view = run.BuildResult(state.pupil, hl);
    view.recordKey = state.recordKey;
    frmResult result(view, services.store, parent);
    result.exec();
    (void)journal.remove(); // stored; a journal left behind is stored once more by its key
}

void frmLogin::runToResult(QWidget *parent, testr &run, const QString &username,
                           const TestRunServices &services, RunJournal *journal,
                           const RunJournalState *resume)
{
    // Built before the journal is touched: a load error ends the run with no new journal begun,
    // and the state of a new run takes its clocks from this window.
    frmtest test(run, services, nullptr, parent, resume);
    if (!test.loadError().isEmpty()) {
        Prompt::error(parent, test.loadError());
        if (journal) {
            journal->release(); // a cut-off run stays for the teacher
        }
        return;
    }
    QString recordKey;
    if (journal) {
        QString problem;
        // A resumed run keeps the key it was given at its start, so storing its record again
        // carries the same key; a new run gets a fresh one below.
        if (resume) {
            problem = journal->resume(*resume);
            recordKey = resume->recordKey;
        } else {
            RunJournalState state;
            problem = RunJournal::describeTest(run.b1, &state);
            state.testTitle = run.testTitle;
            state.testTopic = run.testDoc.Value(testfile::kMain, QStringLiteral("tema"));
            state.questionCount = run.questionCount;
            state.pupil = username;
            state.startedMs = QDateTime::currentMSecsSinceEpoch();
            state.order = run.order;
            state.clocks = test.clocks();
            state.recordKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            recordKey = state.recordKey;
            // begin() is skipped when the test could not be described, and the first problem is
            // the one reported.
            if (problem.isEmpty()) {
                problem = journal->begin(state);
            }
        }
        // A journal that fails does not stop the test. The window is just not given one, and the
        // pupil is told that this run cannot be continued after a crash.
        if (problem.isEmpty()) {
            test.setJournal(journal);
        } else {
            Prompt::info(parent, QStringLiteral("Не удаётся сохранять ход теста на диск: %1. "
                                                "После сбоя компьютера продолжить этот тест "
                                                "будет нельзя.")
                                     .arg(problem));
            (void)journal->remove(); // what was begun of it
        }
    }
    test.exec();
    // The window's own finished() decides, not the result code of exec().
    if (!test.finished()) {
        // closed during the run: nothing is stored, nothing to go on with
        if (journal) {
            (void)journal->remove();
        }
        return;
    }

    // The key joins the view here, so that the record made from it later can be recognised as
    // belonging to this run.
    ResultView view = run.BuildResult(username, test.hl);
    view.recordKey = recordKey;
    frmResult result(view, services.store, parent);
    result.exec();
    if (journal) {
        (void)journal->remove(); // stored; a journal left behind is stored once more by its key
    }
}
