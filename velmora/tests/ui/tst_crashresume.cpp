// The real program killed (SIGKILL) at random moments of a run, many times
// over, and started again each time: it goes on with the run where it was
// cut off, and the record stored at the end is the unbroken run's.
#include "summary/localsource.h"
#include "summary/resultsource.h"
#include "taking/runjournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kTwelve = QStringLiteral(VELMORA_TEST_DATA "/taking_twelve.vlm");
// the shown slot answered at each position; variant 1 is right everywhere
const QString kScript = QStringLiteral("1,2,1,3,1,4,1,2,1,1,3,1");
constexpr int kMsPerStep = 40;
constexpr int kKills = 40;
constexpr int kRounds = 5;

// A user of the program's own: settings, data and base.mdb in one folder
struct User
{
    QTemporaryDir home;
    QString data() const { return home.filePath(QStringLiteral("data")); }
    QString journals() const
    {
#ifdef Q_OS_WIN
        // Windows gives the program the profile's own data folder, whatever
        // the environment says: every user of the test shares it
        return QDir(qEnvironmentVariable("APPDATA"))
            .filePath(QStringLiteral("Velmora/runs-in-progress"));
#else
        return QDir(data()).filePath(QStringLiteral("Velmora/runs-in-progress"));
#endif
    }

    void start(QProcess &program) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("TMP"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("VELMORA_RESULTS_SERVER"));
        env.insert(QStringLiteral("VELMORA_TEST_PILOT"),
                   kScript + u';' + QString::number(kMsPerStep));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELMORA_PROGRAM), {kTwelve});
    }

    QList<ResultRecord> records() const
    {
        // TMP back afterwards: on Windows it is also where the next
        // temporary folder goes, and this one goes with its user
        const QByteArray before = qgetenv("TMP");
        const bool wasSet = qEnvironmentVariableIsSet("TMP");
        const auto restore = qScopeGuard([&] {
            if (wasSet)
                qputenv("TMP", before);
            else
                qunsetenv("TMP");
        });
        qputenv("TMP", home.path().toLocal8Bit());
        LocalResultsSource source;
        QList<SummaryRecord> read;
        QList<ResultRecord> out;
        if (!QFileInfo::exists(home.filePath(QStringLiteral("base.mdb"))) ||
            !source.readRecords(&read).isEmpty())
            return out;
        QHash<QString, AnswerMarks> answers;
        (void)source.readAnswers(QStringLiteral("Сложение"), &answers);
        for (const SummaryRecord &r : read) {
            out << r.fields;
            out.last().answers = answers.value(r.key);
        }
        return out;
    }

    // The answers the cut-off run had kept, -1 without one
    int journalled() const
    {
        RunJournal journal(journals());
        const QStringList paths = journal.journals();
        if (paths.isEmpty() || !journal.claim(paths.first()))
            return -1;
        RunJournalState state;
        const QString problem = journal.read(&state);
        return problem.isEmpty() ? int(state.answers.size()) : -2;
    }
};
} // namespace

class tst_crashresume : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedRunGoesOn();

private:
    // Starts the program and kills it at random moments until its run is stored.
    void killUntilDone(const User &user, QRandomGenerator &random, quint32 seed);
    int m_runMs = 0; // start to end of an unbroken run
};

void tst_crashresume::killedRunGoesOn()
{
    User unbrokenUser;
    // each run below ends with its journal gone, so they may share the folder,
    // but a run of the user's own is not theirs to resume
    if (!RunJournal(unbrokenUser.journals()).journals().isEmpty())
        QSKIP("a run of this user's own waits in the data folder; it is left alone");
    {
        QProcess program;
        QElapsedTimer took;
        took.start();
        unbrokenUser.start(program);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        m_runMs = int(took.elapsed()); // a slower build kills later
    }
    const QList<ResultRecord> unbroken = unbrokenUser.records();
    QCOMPARE(unbroken.size(), 1);
    QCOMPARE(unbroken.first().answers.size(), 12);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 1; round <= kRounds; ++round) {
        User user;
        killUntilDone(user, random, seed);
        if (QTest::currentTestFailed())
            return;
        const QList<ResultRecord> records = user.records();
        QCOMPARE(records.size(), 1);
        const ResultRecord &r = records.first();
        const ResultRecord &u = unbroken.first();
        QCOMPARE(r.pupilName, u.pupilName);
        QCOMPARE(r.testTitle, u.testTitle);
        QCOMPARE(r.rightCount, u.rightCount);
        QCOMPARE(r.questionCount, u.questionCount);
        QCOMPARE(r.result, u.result);
        QCOMPARE(r.answers.size(), u.answers.size());
        for (qsizetype k = 0; k < r.answers.size(); ++k) {
            QCOMPARE(r.answers[k].question, u.answers[k].question);
            QCOMPARE(r.answers[k].variant, u.answers[k].variant);
            QCOMPARE(r.answers[k].right, u.answers[k].right);
        }
    }
}

void tst_crashresume::killUntilDone(const User &user, QRandomGenerator &random, quint32 seed)
{
    int last = -1;
    int cutMidRun = 0;
    bool done = false;
    for (int i = 0; i < kKills && !done; ++i) {
        QProcess program;
        user.start(program);
        QVERIFY(program.waitForStarted());
        // anywhere from the start-up to the result window
        if (program.waitForFinished(int(random.bounded(m_runMs / 6, m_runMs / 2)))) {
            QCOMPARE(program.exitCode(), 0);
            done = true;
            break;
        }
        program.kill();
        QVERIFY(program.waitForFinished());
        const int kept = user.journalled();
        QVERIFY2(kept != -2, qPrintable(QStringLiteral("a damaged journal, seed %1").arg(seed)));
        if (kept >= 0) {
            // never back to question 1: each start went on where the run stood
            QVERIFY2(
                kept >= last,
                qPrintable(QStringLiteral("%1 after %2, seed %3").arg(kept).arg(last).arg(seed)));
            last = kept;
            ++cutMidRun;
        } else if (!user.records().isEmpty()) {
            done = true; // stored and its journal gone: the run is over
        }
    }
    if (!done) {
        QProcess program;
        user.start(program);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
    }
    qInfo("%d kills in the middle of the run (seed %u)", cutMidRun, seed);
    QVERIFY2(cutMidRun > 0, "no kill fell in the middle of the run");

    QCOMPARE(user.journalled(), -1);
    QVERIFY(!QFileInfo::exists(QDir(user.journals()).filePath(QStringLiteral("set-aside"))));
}

QTEST_GUILESS_MAIN(tst_crashresume)
#include "tst_crashresume.moc"
