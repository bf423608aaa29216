/*
 * Walks through the run journals left on disk and settles what happens to the runs they hold, one
 * after another. Offer claims a journal, reads its state and asks one question about it; the
 * answer leads to frmLogin::ResumeRun, to discard, or to a plain release that leaves the run for
 * the next start. An unreadable journal or a missing test file goes to setAside instead. A single
 * RunJournal object carries the claim from step to step, so a branch must finish with its journal
 * before the loop claims the next path.
 */
#include "cutoffruns.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "frmLogin.h"
#include "frmResult.h"
#include "results/resultsstore.h"
#include "taking/runjournal.h"
#include "taking/testr.h"

#include <QDir>
#include <QFileInfo>

namespace cutoffruns {

namespace {

const QString kCaption = QStringLiteral("Прерванный тест");

// A journal that cannot be used: set aside, never deleted, and said why
void setAside(QWidget *parent, RunJournal &journal, const QString &problem)
{
    // The path is read before the move, so the message names the place where the journal was
    // found; where receives the folder it went to.
    const QString name = QDir::toNativeSeparators(journal.path());
    QString where;
    const QString moved = journal.setAside(&where);
    QString text =
        QStringLiteral("Прерванный тест из журнала «%1» продолжить нельзя: %2.").arg(name, problem);
    // setAside returns the reason of a failure, so an empty string means the journal was moved.
    if (moved.isEmpty()) {
        text +=
            QStringLiteral("\nЖурнал перенесён в папку «%1».").arg(QDir::toNativeSeparators(where));
    } else {
        text +=
            QStringLiteral("\nЖурнал не удалось перенести (%1) и он оставлен на месте.").arg(moved);
    }
    // Released before the message opens, so the claim is not held while the box waits for an
    // answer.
    journal.release();
    Prompt::error(parent, text);
}

// The teacher discards the run, storing its record as it stood if chosen
void discard(QWidget *parent, RunJournal &journal, const RunJournalState &state,
             const TestRunServices &services)
{
    const auto keep = Prompt::ask(
        parent, kCaption,
        QStringLiteral("Сохранить результат ученика «%1» таким, каким он был в момент прерывания, "
                       "с пометкой «тест прерван»?")
            .arg(state.pupil),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Cancel changes nothing: the journal stays and the run is offered again at the next start.
    if (keep == QMessageBox::Cancel) {
        journal.release();
        return;
    }
    // The record must be dealt with before the journal is removed below, because until then the
    // journal is what holds the run.
    if (keep == QMessageBox::Yes && services.store) {
        windowhelpers::WaitCursor wait;
        const QString problem =
            services.store->append(frmResult::recordOf(RunJournal::interruptedResult(state)));
        wait.release();
        // Three outcomes: no problem means stored; a problem with keptPending() means the record
        // is held for later, so the journal may go; a problem without it keeps the journal and
        // returns early.
        if (!problem.isEmpty() && !services.store->keptPending()) {
            // not stored: the run stays, to be offered again
            Prompt::error(parent, problem);
            journal.release();
            return;
        }
        if (!problem.isEmpty()) {
            Prompt::info(parent, problem);
        }
    }
    if (const QString problem = journal.remove(); !problem.isEmpty()) {
        Prompt::error(
            parent,
            QStringLiteral("Не удалось удалить журнал прерванного теста: %1.").arg(problem));
    }
}

} // namespace

QString offerText(const QString &title, const QString &pupil, int32_t position,
                  const QString &count)
{
    // All four values go in with one arg() call. Chained calls would scan the text already filled
    // in, so a title containing "%2" would swallow the pupil's name.
    return QStringLiteral("Тест «%1» ученика «%2» был прерван на вопросе %3 из %4. Продолжить?")
        .arg(title, pupil, QString::number(position), count);
}

void Offer(QWidget *parent, const TestRunServices &services,
           const std::function<bool()> &teacherConfirms)
{
    // An empty folder name means that runs are not journalled; RunTest makes the same check before
    // it creates a journal.
    if (services.journalFolder.isEmpty()) {
        return;
    }
    RunJournal journal(services.journalFolder);
    for (const QString &path : journal.journals()) {
        if (!journal.claim(path)) {
            continue; // another Velmora of this user is running it now
        }
        RunJournalState state;
        QString problem = journal.read(&state);
        // The path is looked at only after a successful read, since state means nothing otherwise.
        // isFile() also turns down a folder of that name.
        if (problem.isEmpty() && !QFileInfo(state.testPath).isFile()) {
            problem = QStringLiteral("файл теста «%1» не найден")
                          .arg(QDir::toNativeSeparators(state.testPath));
        }
        if (!problem.isEmpty()) {
            setAside(parent, journal, problem);
            continue;
        }
        // A filled endCount marks a run cut off at its result window. Its position is then the
        // number of answers, so 20 answers show as question 20; otherwise the state works out the
        // question itself.
        const bool finished = !state.endCount.isEmpty();
        const int32_t position = finished ? int32_t(state.answers.size()) : state.position();
        // the count as a number: "012" is 12
        const QString count = QString::number(
            testr::countValue(finished ? state.endCount : state.questionCount).value_or(0));
        QString text = offerText(state.testTitle, state.pupil, position, count);
        const bool changed = !RunJournal::testUnchanged(state);
        // Yes is left out here and added further down only for an unchanged test, so a changed one
        // can just be left or reset.
        QMessageBox::StandardButtons buttons = QMessageBox::No | QMessageBox::Reset;
        if (changed) {
            // never questions of two versions in one run
            text = QStringLiteral(
                       "Тест «%1» ученика «%2» был прерван на вопросе %3 из %4, но файл теста "
                       "«%5» с тех пор изменился, и продолжить тест нельзя. Решение за учителем.")
                       .arg(state.testTitle, state.pupil, QString::number(position), count,
                            QDir::toNativeSeparators(state.testPath));
            text += QStringLiteral("\n\n«Нет» — оставить до следующего запуска, «Сбросить» — "
                                   "удалить прерванный тест (только учитель).");
        } else {
            if (finished) {
                text += QStringLiteral("\n(Все вопросы уже отвечены: будет показан результат.)");
            }
            text += QStringLiteral("\n\n«Да» — продолжить, «Нет» — отложить до следующего "
                                   "запуска, «Сбросить» — удалить прерванный тест (только "
                                   "учитель).");
            buttons |= QMessageBox::Yes;
        }
        const auto answer = Prompt::ask(parent, kCaption, text, buttons,
                                        changed ? QMessageBox::No : QMessageBox::Yes);
        // Any answer other than Yes or Reset reaches the last branch, which releases the journal
        // and leaves the run as it is.
        if (answer == QMessageBox::Yes && !changed) {
            frmLogin::ResumeRun(parent, journal, state, services);
        } else if (answer == QMessageBox::Reset) {
            // An empty std::function tests as false, so without a callback nobody can discard a
            // run, and the empty function is never called, which would throw.
            if (teacherConfirms && teacherConfirms()) {
                discard(parent, journal, state, services);
            } else {
                Prompt::info(parent, QStringLiteral("Удалить прерванный тест может только "
                                                    "учитель. Тест будет предложен снова при "
                                                    "следующем запуске."));
                journal.release();
            }
        } else {
            journal.release();
        }
    }
}

} // namespace cutoffruns
