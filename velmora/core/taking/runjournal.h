// RunJournal: the state of a test run kept on disk, so that a run cut off by
// a crash or a power cut can go on at the next start.
#pragma once

#include "answermark.h"
#include "runorder.h"
#include "testr.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QLockFile;

// The two clocks of a run as they stood: the countdown of the question on
// screen and the time used since the run began.
struct RunClocks
{
    int16_t limitMin = 0;
    int16_t minLeft = 0;
    int16_t secLeft = 0;
    int16_t tickLeft = 0;
    int16_t minUsed = 0;
    int16_t secUsed = 0;
    int16_t tickUsed = 0;
    friend bool operator==(const RunClocks &, const RunClocks &) = default;
};

// Everything a cut-off run needs to go on exactly where it stopped.
struct RunJournalState
{
    QString testPath;
    int64_t testSize = 0;
    int64_t testModifiedMs = 0;
    QByteArray testHash; // SHA-256 of the file's bytes when the run began, in hex
    QString testTitle;
    QString testTopic;
    QString questionCount; // as written in the file when the run began
    QString pupil;
    int64_t startedMs = 0; // since 1970 UTC
    AnswerMarks answers;   // in the order given; the file's numbers
    RunOrder order;
    RunClocks clocks;
    QString endCount; // the count the run ended with, once the last question was answered
    // The key of the run's record, made when the run began: a record stored
    // before a crash and stored again after it is stored once.
    QString recordKey;

    // Position of the question the pupil is on (1 to the count).
    int32_t position() const { return int32_t(answers.size()) + 1; }
};

// One run's journal: a small header written whole at the start and at the
// end, the answers (each with the clocks right after it) in a file of fixed
// records where each answer is added in place and synced, the order (written
// once), and the clocks in two records of their own, written in turn every
// second. Its cost per answer does not grow with the
// number of answers. A lock beside it tells other Velmora processes of the
// same user that the run is alive.
class RunJournal
{
public:
    // An empty folder means runs-in-progress/ in the user's data folder.
    explicit RunJournal(const QString &folder = QString());
    ~RunJournal();
    RunJournal(const RunJournal &) = delete;
    RunJournal &operator=(const RunJournal &) = delete;

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    // The header file of this journal; empty before begin() or claim().
    QString path() const { return m_path; }

    // Fills in what the journal keeps of the test file at path: size, time, hash.
    [[nodiscard]] static QString describeTest(const QString &path, RunJournalState *state);
    // Whether the test file is still the one the run began with (by its hash).
    static bool testUnchanged(const RunJournalState &state);

    // Starts the journal of a new run (its answers empty).
    [[nodiscard]] QString begin(const RunJournalState &state);
    // The headers of the journals in the folder, oldest first.
    QStringList journals() const;
    // Takes the journal at headerPath for this process; false while another
    // Velmora process runs it (or its lock cannot be made).
    bool claim(const QString &headerPath);
    // Reads the claimed journal; "" or why it cannot be used (damaged, newer).
    [[nodiscard]] QString read(RunJournalState *state);
    // After read(): goes on writing the claimed journal of the run in state.
    [[nodiscard]] QString resume(const RunJournalState &state);

    // The pupil answered: mark is the new last answer, clocks as they now
    // stand; endCount, when the run ended with it (the result window is next).
    [[nodiscard]] QString recordAnswer(const AnswerMark &mark, const RunClocks &clocks,
                                       const QString &endCount = QString());
    // The clocks of the question on screen; synced at most every few seconds.
    [[nodiscard]] QString recordClocks(const RunClocks &clocks);

    // The run ended as it should: the journal goes.
    [[nodiscard]] QString remove();
    // A journal that cannot be used: moved whole into set-aside/ beside it,
    // never deleted; where receives that folder.
    [[nodiscard]] QString setAside(QString *where);
    // Lets go of the claimed journal, which stays for a later start.
    void release();

    // The result of a run cut off, to be stored as it stood, marked as interrupted.
    static ResultView interruptedResult(const RunJournalState &state);

    static constexpr int kVersion = 1;
    static constexpr int kAnswerBytes = 24;
    static constexpr int kClockSyncMs = 3000;

private:
    [[nodiscard]] QString writeHeader();
    [[nodiscard]] QString openParts();
    QString partPath(const QString &suffix) const;
    void close();

    QString m_folder;
    QString m_path; // the header, <id>.run
    std::unique_ptr<QLockFile> m_lock;
    RunJournalState m_state; // all but the answers, which live in their own file
    int32_t m_answered = 0;
    QFile m_answers;
    QFile m_clock;
    QElapsedTimer m_sinceClockSync;
    quint32 m_clockSeq = 0;
};
