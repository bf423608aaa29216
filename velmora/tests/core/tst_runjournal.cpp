// The journal of a run: what it gives back after a cut-off, writes cut off
// half-way, journals that cannot be used, the lock, and the orders of runs.
#include "taking/runjournal.h"
#include "taking/testr.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The macro must expand to a string literal, because it is joined to the file name at compile
// time.
const QString kThree = QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm");

// Fills the state from the real test file first, then overwrites the texts and orders with fixed
// values that the tests can compare against.
RunJournalState sampleState()
{
    RunJournalState s;
    // On failure QCOMPARE runs a bare return, which would not compile in a function that returns a
    // value. The lambda gives it a void scope. A failure therefore leaves only the lambda: it is
    // recorded, and the state is still filled in and returned.
    [&] { QCOMPARE(RunJournal::describeTest(kThree, &s), QString()); }();
    s.testTitle = QStringLiteral("Планеты");
    s.testTopic = QStringLiteral("Астрономия");
    s.questionCount = QStringLiteral("3");
    s.pupil = QStringLiteral("Анна Петрова");
    s.startedMs = 1700000000000;
    // The run shows file question 3 first, then 1, then 2, which is why the tests record their
    // answers in that order. There is one list of four variants for each of the three questions.
    s.order.questions = {3, 1, 2};
    s.order.variants = {{2, 4, 1, 3}, {1, 2, 3, 4}, {4, 3, 2, 1}};
    s.clocks = {2, 1, 59, 0, 0, 0, 0};
    return s;
}

// A file that cannot be opened and an empty file both come back as an empty array, so a caller
// that needs content has to check for it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in this helper leaves the helper only. The calling test goes on, with the failure
// already recorded.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// ReadWrite keeps the bytes around the patch, whereas WriteOnly alone would truncate the file on
// opening.
void overwrite(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Finds a sibling file of the same journal. The last four characters of the header's path, a dot
// and three letters, are exchanged for the suffix, so the path must end in an extension of exactly
// that length.
QString part(const QString &header, const char *suffix)
{
    return header.left(header.size() - 4) + QLatin1String(suffix);
}

// The bytes this process writes into a lock it takes.
QByteArray ourLockBytes(const QString &folder)
{
    // Takes a real lock on a file of its own, so the bytes have the form QLockFile gives them,
    // with this process's number. An empty result means the lock was not obtained, and the caller
    // checks for that.
    const QString probe = folder + QStringLiteral("/probe.lock");
    QLockFile lock(probe);
    if (!lock.tryLock(0)) {
        return {};
    }
    // Has to be read while the lock is held, since unlock() deletes the file.
    QByteArray bytes = readAll(probe);
    lock.unlock();
    return bytes;
}
} // namespace

// Every test that needs files makes its own temporary folder, so no state passes from one test to
// another. A kill is imitated by release(), followed by whatever damage the kill would have left.
// The way back is then claim(), read() and, to go on with the run, resume().
class tst_runjournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void givesBackTheRunAsItStood();
    void writeCutOffHalfWay_data();
    void writeCutOffHalfWay();
    void lastAnswerWithoutItsHeader();
    void unusableJournalsAreSetAside_data();
    void unusableJournalsAreSetAside();
    void aRunningJournalCannotBeClaimed();
    void lockLeftUnderOurNumberIsStale();
    void changedTestIsNoticed();
    void interruptedResult();
    void ordersOfRuns();
};

void tst_runjournal::givesBackTheRunAsItStood()
{
    QTemporaryDir dir;
    RunJournalState begun = sampleState();
    RunJournal journal(dir.path());
    QCOMPARE(journal.begin(begun), QString());
    // The second mark has variant 0, which stands for no variant, and it must survive the round
    // trip like a real choice.
    const AnswerMark marks[] = {{3, 3, true}, {1, 0, false}};
    for (const AnswerMark &mark : marks)
        QCOMPARE(journal.recordAnswer(mark, {2, 1, 59, 0, 0, 7, 12}), QString());
    const RunClocks last{2, 1, 3, 9, 0, 55, 40};
    // Two clock records follow the last answer. The later one must win over both the earlier one
    // and the clocks stored with the answers.
    QCOMPARE(journal.recordClocks({2, 1, 4, 0, 0, 54, 0}), QString());
    QCOMPARE(journal.recordClocks(last), QString());
    const QString path = journal.path();
    journal.release(); // as a process that was killed

    RunJournal again(dir.path());
    // journals() lists the run before anyone has claimed it, and gives the same path that the
    // first object had.
    QCOMPARE(again.journals(), QStringList{path});
    QVERIFY(again.claim(path));
    RunJournalState read;
    QCOMPARE(again.read(&read), QString());
    QCOMPARE(read.testPath, kThree);
    QCOMPARE(read.testHash, begun.testHash);
    QCOMPARE(read.pupil, begun.pupil);
    QCOMPARE(read.testTitle, begun.testTitle);
    QCOMPARE(read.questionCount, QStringLiteral("3"));
    QCOMPARE(read.order, begun.order);
    QCOMPARE(read.answers.size(), 2);
    QCOMPARE(read.answers[0].question, 3);
    QCOMPARE(read.answers[0].variant, 3);
    QVERIFY(read.answers[0].right);
    QCOMPARE(read.answers[1].variant, 0);
    // Two answers are stored, so the run stands at question 2 + 1 = 3.
    QCOMPARE(read.position(), 3);
    QVERIFY(read.clocks == last);

    // going on: the next answer follows the two, the old clock records are gone
    QCOMPARE(again.resume(read), QString());
    // The third argument is the count at which the run ended, and it comes back as endCount below.
    QCOMPARE(again.recordAnswer({2, 1, true}, {2, 1, 59, 0, 1, 2, 0}, QStringLiteral("3")),
             QString());
    again.release();
    RunJournal third(dir.path());
    QVERIFY(third.claim(path));
    RunJournalState done;
    QCOMPARE(third.read(&done), QString());
    QCOMPARE(done.answers.size(), 3);
    QCOMPARE(done.answers[2].question, 2);
    QCOMPARE(done.endCount, QStringLiteral("3"));
    // These are the clocks handed over with the third answer. Had a record from before resume()
    // survived, its 0, 55, 40 would come back instead.
    QVERIFY(done.clocks == (RunClocks{2, 1, 59, 0, 1, 2, 0}));

    // Removing must take every part along with the lock, as the folder is checked for files of any
    // name.
    QCOMPARE(third.remove(), QString());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void tst_runjournal::writeCutOffHalfWay_data()
{
    // The value picks a branch in the test body. "clocks" has no comparison of its own there and
    // is handled by the final else.
    QTest::addColumn<QString>("how");
    // an answer added without the header counting it yet
    QTest::newRow("half an answer record") << QStringLiteral("answer");
    QTest::newRow("last answer record torn") << QStringLiteral("torn");
    // the new header never replaced the old one
    QTest::newRow("header's temporary left") << QStringLiteral("header");
    // the clock record being written torn: the one before stands
    QTest::newRow("torn clock record") << QStringLiteral("clock");
    QTest::newRow("both clock records torn") << QStringLiteral("clocks");
}

void tst_runjournal::writeCutOffHalfWay()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    RunJournal journal(dir.path());
    QCOMPARE(journal.begin(sampleState()), QString());
    QCOMPARE(journal.recordAnswer({3, 2, false}, {2, 1, 59, 0, 0, 9, 0}), QString());
    QCOMPARE(journal.recordClocks({2, 1, 50, 0, 0, 18, 0}), QString()); // record 1
    const QString path = journal.path();
    journal.release();

    // The clocks expected after the damage. They are those of the clock record written after the
    // answer, unless a branch below says otherwise.
    RunClocks clocks{2, 1, 50, 0, 0, 18, 0};
    if (how == u"answer") {
        // The length is given explicitly because the bytes contain zeros. Without it the array
        // would end after the first byte.
        append(part(path, ".ans"), QByteArray("\x01\x00\x00", 3));
    } else if (how == u"torn") {
        // This tail has the full length of a record, so its size alone does not give it away. Its
        // content has to be rejected.
        append(part(path, ".ans"), QByteArray(RunJournal::kAnswerBytes, '\x01'));
    } else if (how == u"header") {
        const QByteArray whole = readAll(path);
        // The leftover shares the beginning of the header's name, and journals() below must still
        // list one journal only. The file is closed at the end of this branch, so its bytes are
        // written before anything is read.
        QFile temporary(path + QStringLiteral(".a1B2c3"));
        QVERIFY(temporary.open(QIODevice::WriteOnly));
        temporary.write(whole.left(whole.size() / 2));
    } else if (how == u"clock") {
        // record 2 goes into the first place: half of it written
        overwrite(part(path, ".clk"), 0, QByteArray(16, '\x7f'));
    } else {
        // If 16 bytes are half a record, a record takes 32, and 64 bytes spoil both places.
        overwrite(part(path, ".clk"), 0, QByteArray(64, '\x7f'));
        clocks = {2, 1, 59, 0, 0, 9, 0}; // the header's, at the last answer
    }

    RunJournal again(dir.path());
    QCOMPARE(again.journals(), QStringList{path});
    QVERIFY(again.claim(path));
    RunJournalState read;
    QCOMPARE(again.read(&read), QString());
    // In all five cases the one complete answer stays and the tail is not counted.
    QCOMPARE(read.answers.size(), 1);
    QCOMPARE(read.answers[0].question, 3);
    QCOMPARE(read.answers[0].variant, 2);
    QVERIFY(read.clocks == clocks);
    // the next answer takes the place of what was cut off
    QCOMPARE(again.resume(read), QString());
    // Were the new record simply put behind the torn tail, the tail would stand in second place
    // and the read below could not give question 1 there.
    QCOMPARE(again.recordAnswer({1, 2, true}, clocks), QString());
    again.release();
    QVERIFY(again.claim(path));
    // The same state object is filled again. Two answers, not 1 + 2 = 3, show that read() replaces
    // the list instead of adding to it.
    QCOMPARE(again.read(&read), QString());
    QCOMPARE(read.answers.size(), 2);
    QCOMPARE(read.answers[1].question, 1);
    QVERIFY(read.answers[1].right);
}

void tst_runjournal::lastAnswerWithoutItsHeader()
{
    // the end of the run was written as the last answer; its header was cut off
    QTemporaryDir dir;
    RunJournal journal(dir.path());
    QCOMPARE(journal.begin(sampleState()), QString());
    QCOMPARE(journal.recordAnswer({3, 2, false}, {2, 1, 59, 0, 0, 9, 0}), QString());
    QCOMPARE(journal.recordAnswer({1, 2, true}, {2, 1, 59, 0, 0, 19, 0}), QString());
    // No end count is passed, unlike in givesBackTheRunAsItStood. As three answers are stored for
    // a questionCount of "3", read() must still report the run as ended at "3".
    QCOMPARE(journal.recordAnswer({2, 1, true}, {2, 1, 57, 3, 0, 27, 40}), QString());
    const QString path = journal.path();
    journal.release();
    QVERIFY(journal.claim(path));
    RunJournalState read;
    QCOMPARE(journal.read(&read), QString());
    QCOMPARE(read.answers.size(), 3);
    QCOMPARE(read.endCount, QStringLiteral("3"));
    QVERIFY(read.clocks == (RunClocks{2, 1, 57, 3, 0, 27, 40}));
}

void tst_runjournal::unusableJournalsAreSetAside_data()
{
    // "damage" selects what the test body does to the files, and "reason" is the exact text read()
    // must return.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("header not JSON")
        << QStringLiteral("garbage") << QStringLiteral("журнал повреждён (заголовок не читается)");
    QTest::newRow("newer version")
        << QStringLiteral("version")
        << QStringLiteral("журнал записан более новой версией программы");
    QTest::newRow("no count") << QStringLiteral("count")
                              << QStringLiteral("журнал повреждён (заголовок неполон)");
    QTest::newRow("answers gone") << QStringLiteral("noanswers")
                                  << QStringLiteral("журнал повреждён (нет ответов)");
    // not the last answer: no write cut off half-way could have done it
    QTest::newRow("answer flipped")
        << QStringLiteral("flipped") << QStringLiteral("журнал повреждён (ответ № 1)");
    QTest::newRow("order not a permutation")
        << QStringLiteral("order") << QStringLiteral("журнал повреждён (порядок вопросов)");
}

void tst_runjournal::unusableJournalsAreSetAside()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    RunJournal journal(dir.path());
    QCOMPARE(journal.begin(sampleState()), QString());
    QCOMPARE(journal.recordAnswer({3, 2, false}, {2, 1, 59, 0, 0, 9, 0}), QString());
    QCOMPARE(journal.recordAnswer({1, 2, true}, {2, 1, 59, 0, 0, 19, 0}), QString());
    const QString path = journal.path();
    journal.release();

    // Each row writes the header back further down, and rows that damage another part write it
    // back unchanged. The replacements need the JSON spelled exactly so, without blanks. If a text
    // were not found, the header would stay intact and the comparison of the reason would fail.
    QByteArray header = readAll(path);
    if (damage == u"garbage")
        header = "{\"version\":1,\"testPa";
    else if (damage == u"version")
        header.replace("\"version\":1", "\"version\":2");
    else if (damage == u"count")
        header.replace("\"questionCount\":\"3\"", "\"questionCount\":\"x\"");
    if (damage == u"noanswers")
        QVERIFY(QFile::remove(part(path, ".ans")));
    // Two answers are stored, so a fault in the first cannot be passed off as a torn tail and
    // dropped.
    if (damage == u"flipped")
        overwrite(part(path, ".ans"), 12, QByteArray(1, '\x03'));
    // Read as little-endian 32-bit numbers, the eight bytes are 1 and 1, a repeat that no
    // permutation can contain.
    if (damage == u"order")
        overwrite(part(path, ".ord"), 12, QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00", 8));
    {
        // The block closes the file, so the new header is on disk before it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(header);
    }
    // Listed after release() and before claim(), so no lock file is among the names. The folder
    // set aside must match this list exactly.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);

    // Claiming works on a damaged journal too. The damage is reported only by read(), and the
    // claim is held while the files are moved.
    QVERIFY(journal.claim(path));
    RunJournalState read;
    QCOMPARE(journal.read(&read), reason);
    QString where;
    QCOMPARE(journal.setAside(&where), QString());
    QCOMPARE(where, QDir(dir.path()).filePath(QStringLiteral("set-aside")));
    // every part moved, none deleted, and nothing left to offer
    QCOMPARE(QDir(where).entryList(QDir::Files, QDir::Name), before);
    QVERIFY(journal.journals().isEmpty());
}

void tst_runjournal::aRunningJournalCannotBeClaimed()
{
    QTemporaryDir dir;
    RunJournal running(dir.path());
    QCOMPARE(running.begin(sampleState()), QString());
    RunJournal other(dir.path());
    // Both objects live in one process, so the refusal cannot rest on the process number being a
    // different one.
    QVERIFY(!other.claim(running.path()));
    const QString path = running.path();
    running.release();
    QVERIFY(other.claim(path));
}

// A killed Velmora's lock, when the next one gets the same process number
// (as Windows hands them out).
void tst_runjournal::lockLeftUnderOurNumberIsStale()
{
    QTemporaryDir dir;
    RunJournal killed(dir.path());
    QCOMPARE(killed.begin(sampleState()), QString());
    const QString path = killed.path();
    const QString lockPath = part(path, ".lock");
    killed.release();
    // release() deletes the lock, so the file planted below is the only one that claim() meets.
    QVERIFY(!QFile::exists(lockPath));

    // the killed process's lock, naming the number this process now has
    const QByteArray left = ourLockBytes(dir.path());
    QVERIFY(!left.isEmpty());
    QFile file(lockPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(left), left.size());
    // Closing writes the buffered bytes out before claim() looks at the lock.
    file.close();

    RunJournal next(dir.path());
    // The number in the planted lock belongs to a live process, namely this one, and the claim
    // must succeed all the same.
    QVERIFY(next.claim(path));
    RunJournalState read;
    QCOMPARE(next.read(&read), QString());
    QCOMPARE(read.pupil, QStringLiteral("Анна Петрова"));

    // while it holds the journal, nothing else in this process takes it
    RunJournal other(dir.path());
    // Here the lock names the same process but is really held, so the number in the file cannot be
    // what tells the two cases apart.
    QVERIFY(!other.claim(path));
    QVERIFY(QFile::exists(lockPath));
    next.release();
    QVERIFY(other.claim(path));
}

void tst_runjournal::changedTestIsNoticed()
{
    QTemporaryDir dir;
    // Works on a copy, as the file is altered and deleted below.
    const QString copy = dir.filePath(QStringLiteral("three.vlm"));
    QVERIFY(QFile::copy(kThree, copy));
    RunJournalState state;
    QCOMPARE(RunJournal::describeTest(copy, &state), QString());
    QVERIFY(RunJournal::testUnchanged(state));
    // the same size, one letter else
    QByteArray bytes = readAll(copy);
    // "Kolvo=" has six characters, so the index plus 6 is the digit. Changing 3 to 2 keeps the
    // size, and a comparison of sizes alone would miss it.
    bytes[bytes.indexOf("Kolvo=3") + 6] = '2';
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QVERIFY(!RunJournal::testUnchanged(state));
    // A test file that is gone counts as changed, not as an error of its own.
    QVERIFY(QFile::remove(copy));
    QVERIFY(!RunJournal::testUnchanged(state));
}

void tst_runjournal::interruptedResult()
{
    RunJournalState s = sampleState();
    s.answers = {{3, 3, true}, {1, 2, true}};
    s.clocks = {2, 0, 30, 0, 1, 5, 42};
    const ResultView r = RunJournal::interruptedResult(s);
    QCOMPARE(r.username, s.pupil);
    QCOMPARE(r.testTitle, s.testTitle);
    QCOMPARE(r.testTopic, s.testTopic);
    QCOMPARE(r.questionCount, QStringLiteral("3"));
    // Two right answers out of three questions are 66.67 percent. The text below expects 66, cut
    // off and not rounded, and names question 3 because two have been answered.
    QCOMPARE(r.rightCount, 2);
    // The last three clock values, 1, 5 and 42, are the hours, minutes and seconds used, padded to
    // two digits.
    QCOMPARE(r.usedTime, QStringLiteral("01:05:42"));
    // the score on the whole test, as the summary reads it, and the mark
    QCOMPARE(r.resultat,
             QStringLiteral("Работа выполнена на 66% (тест прерван на вопросе 3 из 3)"));
    QCOMPARE(r.answers.size(), 2);
}

void tst_runjournal::ordersOfRuns()
{
    // The fixed seed makes each run of the test draw the same orders, so the check that two orders
    // differ cannot fail by chance. All calls share the generator, so adding or moving one changes
    // what the later ones draw.
    QRandomGenerator random(29);
    QVERIFY(RunOrder::make(40, false, false, random).isFileOrder());
    const RunOrder a = RunOrder::make(40, true, true, random);
    const RunOrder b = RunOrder::make(40, true, true, random);
    QVERIFY(a.isValid());
    QCOMPARE(a.questions.size(), 40);
    QCOMPARE(a.variants.size(), 40);
    QVERIFY(a.questions != b.questions); // two pupils side by side
    const RunOrder onlyVariants = RunOrder::make(5, false, true, random);
    // An order that was not shuffled is left empty instead of being filled with 1 to 5, and the
    // lookup then returns the number it was given.
    QVERIFY(onlyVariants.questions.isEmpty());
    QCOMPARE(onlyVariants.fileQuestion(4), 4);
    // past the order (a count grown during the run) and "none" stay as they are
    QCOMPARE(a.fileQuestion(41), 41);
    QCOMPARE(a.fileVariant(41, 3), 3);
    QCOMPARE(a.fileVariant(1, 0), 0);
    RunOrder broken = a;
    // One question now appears twice and another is missing. The size is still 40, so isValid()
    // has to look at the values.
    broken.questions[0] = broken.questions[1];
    QVERIFY(!broken.isValid());
}

QTEST_GUILESS_MAIN(tst_runjournal)
#include "tst_runjournal.moc"
