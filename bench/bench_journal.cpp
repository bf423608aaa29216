// The journal of a run on the 90000-question test: the cost of an answer
// (early and at the 90000th question), of a second's clocks, and the time
// from reading a cut-off run's journal to its test window on screen.
#include "common/prompt.h"
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "taking/frmtest.h"
#include "taking/runjournal.h"
#include "taking/testr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The same kind of test as bench_ini's: about 310 bytes per question
testfile::Content makeTest(int questions)
{
    // The literal 15 in rng.bounded(15) below must match the length of this array: it gives an
    // index from 0 to 14.
    const char *const words[] = {"планета", "звезда",   "орбита",    "спутник", "скорость",
                                 "масса",   "телескоп", "уравнение", "корень",  "функция",
                                 "график",  "угол",     "площадь",   "глагол",  "падеж"};
    // The seed is fixed, so the same number of questions gives the same test text in every run of
    // the program, and figures can be compared between runs.
    QRandomGenerator rng(20261221);
    // Joins n random words with single spaces; the first word gets none in front. Every call moves
    // rng on, so the order of the calls below is part of what makes the text repeatable.
    auto phrase = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += (i ? QStringLiteral(" ") : QString()) + QString::fromUtf8(words[rng.bounded(15)]);
        return s;
    };
    testfile::Content c;
    c.title = QString::fromUtf8("Большой контрольный тест");
    c.topic = QString::fromUtf8("Астрономия");
    c.author = QString::fromUtf8("Учитель физики");
    c.countText = QString::number(questions);
    for (int n = 1; n <= questions; ++n) {
        testfile::Question q;
        q.text = phrase(12) + QStringLiteral("?");
        for (auto &v : q.variants)
            v = phrase(3);
        // The upper bound of bounded() is exclusive, so the right answer is a number from 1 to 4.
        q.correct = int(rng.bounded(1, 5));
        c.questions.push_back(std::move(q));
    }
    return c;
}

// The spread of one set of timings, in whatever unit the timings were taken.
struct Range
{
    double min, median, max;
};

// Takes its own copy because it sorts, so the caller's values keep their order. The vector must
// not be empty, as front() has no meaning then; main ensures this by making at least one round.
Range range(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With 15 values the median is the one at index 7, the true middle; with an even count such as
    // 4 it is index 2, the upper of the two middle values, not their mean.
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char *what, const std::vector<double> &v, const char *unit = "ms")
{
    const Range r = range(v);
    std::printf("%-44s %9.3f %9.3f %9.3f %s\n", what, r.min, r.median, r.max, unit);
}

// Runs the work once, on this thread, and returns its wall-clock time. The clock counts
// nanoseconds, so 2500000 of them come back as 2.5.
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Copies the plain files of one folder, without subfolders. Files that exist in the target alone
// stay there, and the first copy that fails ends the work with the earlier files already replaced.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        // A lock file speaks for whoever holds the source folder, so the copy is made without it.
        if (name.endsWith(QStringLiteral(".lock")))
            continue;
        // QFile::copy refuses to overwrite, so an older copy has to go first. On the first call
        // there is none, which is why the result of remove is not looked at.
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks its platform when it is built. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setTestMode(true);
    int questions = testfile::kMaxQuestions;
    int runs = 15;
    const QStringList args = app.arguments();
    // Stopping at i + 1 leaves out a last option that has no value after it.
    for (int i = 1; i + 1 < args.size(); ++i) {
        // Text that is not a number becomes 0 and is raised to 2. Two is the least that works
        // here: the filled journal holds questions - 1 answers, so one answer is there to resume
        // from.
        if (args[i] == QLatin1String("--questions"))
            questions = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    // the test and the journals on the disk; the long journal filled in memory
    QTemporaryDir disk;
    QTemporaryDir shm(QStringLiteral("/dev/shm/bench_journal-XXXXXX"));
    QTemporaryDir elsewhere;
    // Without a usable /dev/shm the long journal is filled in an ordinary temporary folder, which
    // changes how long the preparation takes but none of the timed steps.
    const QString memory = shm.isValid() ? shm.path() : elsewhere.path();
    const QString testPath = disk.filePath(QStringLiteral("big.vlm"));
    {
        clsINI doc;
        doc.setFileName(testPath);
        if (const QString error = testfile::writeContent(doc, makeTest(questions));
            !error.isEmpty()) {
            std::fprintf(stderr, "cannot write the test: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("test: %d questions, %.1f MB; %d rounds; min median max\n", questions,
                double(QFileInfo(testPath).size()) / 1e6, runs);

    // The start state shared by the filled journal and by every round. Its testPath, from which
    // the rounds open the test, is not set by hand below, so it has to come from describeTest.
    RunJournalState state;
    (void)RunJournal::describeTest(testPath, &state);
    state.testTitle = QStringLiteral("Большой контрольный тест");
    state.questionCount = QString::number(questions);
    state.pupil = QStringLiteral("Анна Петрова");
    // Another fixed seed, so the order of the questions is repeatable too.
    QRandomGenerator random(29);
    state.order = RunOrder::make(questions, true, true, random);
    state.clocks = {2, 1, 59, 0, 0, 0, 0};
    state.recordKey = QStringLiteral("00000000-0000-0000-0000-000000000029");

    // all but the last question answered
    QString filled;
    {
        RunJournal journal(memory);
        if (!journal.begin(state).isEmpty())
            return 1;
        // Stops one short of the last question. The marks follow from k: k = 3 gives variant 1 + 3
        // % 4 = 4, marked right as 3 % 3 is 0, while k = 4 gives variant 1, marked wrong.
        for (int k = 1; k < questions; ++k)
            if (!journal
                     .recordAnswer({state.order.fileQuestion(k), 1 + k % 4, k % 3 == 0},
                                   state.clocks)
                     .isEmpty())
                return 1;
        filled = journal.path();
    }
    // The rounds work on this disk copy and change it; the folder in memory stays as it was filled
    // and serves to restore the copy after each round.
    const QString cutOff = disk.filePath(QStringLiteral("runs"));
    if (!copyFolder(memory, cutOff))
        return 1;

    std::vector<double> beginMs, early, last, clocks, readMs, hashMs, windowMs, wholeResume;
    for (int round = 0; round < runs; ++round) {
        // an answer early in a run, on the disk
        {
            QTemporaryDir fresh(disk.filePath(QStringLiteral("fresh-XXXXXX")));
            RunJournal journal(fresh.path());
            // what a new run adds to its start: the hash of the test, the order written
            QString problem;
            // The copy of the state is made inside the timed work, so it counts towards this
            // figure as well.
            beginMs.push_back(timeMs([&] {
                RunJournalState begun = state;
                problem = RunJournal::describeTest(testPath, &begun);
                if (problem.isEmpty())
                    problem = journal.begin(begun);
            }));
            if (!problem.isEmpty())
                return 1;
            early.push_back(timeMs([&] {
                (void)journal.recordAnswer({1, 2, true}, state.clocks);
            }));
            // One clock record is a small piece of work, so 50 are timed per round: 15 rounds give
            // 750 values for this line against 15 for the others.
            for (int s = 0; s < 50; ++s)
                clocks.push_back(timeMs([&] { (void)journal.recordClocks(state.clocks); }));
            (void)journal.remove();
        }
        // the way a start finds the cut-off run and shows it again
        RunJournal journal(cutOff);
        // Filled by the first timed step and needed by the next two, so the three steps cannot
        // change places.
        RunJournalState read;
        std::unique_ptr<frmtest> window;
        // Built before the clocks start, so its cost is in none of the resume figures.
        testr run(state.testPath);
        TestRunServices services;
        const QString header = QDir(cutOff).filePath(QFileInfo(filled).fileName());
        const double r = timeMs([&] {
            // The journal has to be claimed before it is read; if the claim fails, the read is
            // skipped. A failure is reported but the round goes on, so figures printed after such
            // a message say little.
            if (!journal.claim(header) || !journal.read(&read).isEmpty())
                std::fprintf(stderr, "cannot read the journal\n");
        });
        const double h = timeMs([&] {
            if (!RunJournal::testUnchanged(read))
                std::fprintf(stderr, "the test changed\n");
        });
        const double w = timeMs([&] {
            // The window is built from the state read above, then the journal is made ready for
            // more answers and handed to it. Showing it and running the event loop bring the first
            // painting into the time.
            window = std::make_unique<frmtest>(run, services, nullptr, nullptr, &read);
            if (!journal.resume(read).isEmpty())
                std::fprintf(stderr, "cannot go on with the journal\n");
            window->setJournal(&journal);
            window->show();
            QCoreApplication::processEvents();
        });
        readMs.push_back(r);
        hashMs.push_back(h);
        windowMs.push_back(w);
        wholeResume.push_back(r + h + w);
        // With 90000 questions, 89999 are answered, so the window must stand at 90000; another
        // number means the figures belong to a different place in the test.
        if (window->rr != questions)
            std::fprintf(stderr, "resumed at %d\n", window->rr);
        // the answer at the last question: the journal holds questions - 1 answers
        last.push_back(timeMs([&] {
            (void)journal.recordAnswer(run.answers.isEmpty() ? AnswerMark{1, 1, true}
                                                             : run.answers.constLast(),
                                       window->clocks());
        }));
        // The window lets go of the journal and is destroyed before the journal is released, so
        // nothing still writes to the files when copyFolder replaces them.
        window->setJournal(nullptr);
        window.reset();
        journal.release();
        // the next round finds the run cut off at the same question again
        if (!copyFolder(memory, cutOff))
            return 1;
    }
    print("start of a run: hash, order, header", beginMs);
    print("answer at question 2 (disk, synced)", early);
    print("answer at the last question (disk, synced)", last);
    print("clocks of one second", clocks);
    print("resume: read the journal", readMs);
    print("resume: hash of the test", hashMs);
    print("resume: test window at the question", windowMs);
    // This is the median of the rounds' sums, so it need not equal the sum of the three medians
    // above.
    print("resume: all", wholeResume);
    return 0;
}
