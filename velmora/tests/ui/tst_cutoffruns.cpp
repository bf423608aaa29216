// Runs cut off and offered at the next start: going on gives the record of an
// unbroken run; discarding is the teacher's; a changed test cannot go on; a
// damaged journal is set aside with a message.
#include "common/prompt.h"
#include "shell/settingsstore.h"
#include "taking/cutoffruns.h"
#include "taking/frmLogin.h"
#include "taking/runjournal.h"
#include "taking/tickclock.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The checks below depend on this fixture's title «Планеты», its three questions and their order.
const QString kThree = QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm");
const QString kPupil = QStringLiteral("Анна Петрова");
// Slots count from 1, like the names var1 to var4. In the file's order the first two choices are
// right, and the 66% expected for a run interrupted after two answers rests on that.
const int kChoices[] = {2, 1, 3}; // shown slots

// Answers the question on show as a pupil would: marks the slot's radio button, then clicks Next,
// which takes the answer and moves the run on.
void answer(QWidget *test, int slot)
{
    test->findChild<QRadioButton *>(QStringLiteral("var%1").arg(slot))->setChecked(true);
    QTest::mouseClick(test->findChild<QPushButton *>(QStringLiteral("cmdNext")), Qt::LeftButton);
}

using Files = QHash<QString, QByteArray>;

// What a crash leaves on the disk: the journal's files as they are now
Files snapshot(const QString &folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name.endsWith(QStringLiteral(".lock")))
            continue; // the lock of a process gone is stale anyway
        QFile file(dir.filePath(name));
        // A file that cannot be opened is left out without a word; cutOff notices a lost header
        // afterwards, when it counts them.
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// Writes a snapshot back over whatever the folder holds. Files that are not in the snapshot stay,
// so two journals can be brought together in one folder.
void restore(const QString &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(QDir(folder).filePath(it.key()));
        // A failed check returns from this helper alone: the test is marked failed, but its caller
        // carries on with the next line.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(it.value()), it.value().size());
    }
}

// Names the headers of the journals in the folder itself. Subfolders are not searched, so a
// journal moved to set-aside no longer counts.
QStringList headers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.run")}, QDir::Files);
}
} // namespace

// Each test plays a run through the real windows, puts the journal's files back as a crash would
// have left them, and then calls cutoffruns::Offer as the next start does. Clock, store, journal
// folder and random source are handed over through m_services, so the first run and the resumed
// one share them. init() renews that state before each test.
class tst_cutoffruns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void goingOnStoresTheUnbrokenRecord_data();
    void goingOnStoresTheUnbrokenRecord();
    void cutAtTheResultWindowIsStoredOnce();
    void discardingIsTheTeachers_data();
    void discardingIsTheTeachers();
    void severalRunsAreOfferedInTurn();
    void aJournalThatCannotBeWrittenIsSaid();
    void changedTestCannotGoOn();
    void damagedJournalIsSetAside();

private:
    // A run of testPath cut off after `answered` answers and 2 s more
    void cutOff(const QString &testPath, int answered);
    // Owned here, while m_services.random holds the bare pointer. Whoever replaces the generator
    // must set that pointer again at once, or it points at a deleted object.
    std::unique_ptr<QRandomGenerator> m_random;

    // Moves only by advance(), so the used times are exact and a slow machine cannot change them.
    ManualTickClock m_clock;
    TempSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_journals;
    // Keeps a record for every call, even one whose key it has already seen; the result window
    // test counts on that.
    RecordingStore m_store;
    TestRunServices m_services;
};

void tst_cutoffruns::initTestCase()
{
    // Sends Qt's standard writable locations to test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    // From here messages are recorded and answered from a queue, so no message box waits for a
    // click.
    Prompt::setTestMode(true);
}

void tst_cutoffruns::init()
{
    qunsetenv("windir");
    Prompt::clearRecord();
    TickClock::setCurrent(&m_clock);
    m_journals = std::make_unique<QTemporaryDir>();
    // The store lives as long as the test object, and the counts below start from zero.
    m_store.records.clear();
    m_services = {};
    m_services.store = &m_store;
    m_services.journalFolder = m_journals->path();
    // A fixed seed makes the shuffling repeatable: a second generator with the same seed deals the
    // same order of questions and variants.
    m_random = std::make_unique<QRandomGenerator>(29u);
    m_services.random = m_random.get();
    // The settings outlast a single test, and the shuffled row writes "1" to both. Without this
    // reset a later test would meet shuffled slots and its expected results would no longer hold.
    // WriteSetting gives an empty string on success.
    for (const char *key : {"ShuffleQuestions", "ShuffleVariants"})
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QLatin1String(key), QStringLiteral("0")),
                 QString());
}

void tst_cutoffruns::cleanup()
{
    // The current clock is a global pointer to a member of this object, so it must not stay set
    // after the test.
    TickClock::setCurrent(nullptr);
}

// Plays a real run as far as the cut, copies the journal while the test window is still open, lets
// the window close and then puts the copy back. The store and the folder's headers must be empty
// at the call, and afterwards exactly one header is there. The used time is 5 s for each answer
// and 2 s on the open question, so two answers leave 12 s.
void tst_cutoffruns::cutOff(const QString &testPath, int answered)
{
    ModalDriver driver;
    // Declared outside the handler because it is filled while RunTest is running and needed after
    // RunTest has returned.
    Files left;
    driver.actions[QStringLiteral("frmLogin")] = [](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("txtlogin"))->setText(kPupil);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    };
    driver.actions[QStringLiteral("frmtest")] = [&](QWidget *w) {
        for (int i = 0; i < answered; ++i) {
            m_clock.advance(5000);
            answer(w, kChoices[i]);
        }
        m_clock.advance(2000);
        // Must come before close(), which takes the journal off the disk.
        left = snapshot(m_services.journalFolder);
        w->close(); // closing ends the run and removes the journal
    };
    frmLogin::RunTest(nullptr, testPath, m_services);
    // With the run's own journal gone, whatever Offer finds later comes from the snapshot.
    QVERIFY(headers(m_services.journalFolder).isEmpty());
    // Closing the window stores no record, so a record found later comes from Offer.
    QCOMPARE(m_store.records.size(), 0);
    restore(m_services.journalFolder, left);
    QCOMPARE(headers(m_services.journalFolder).size(), 1);
}

// The cut falls on question answered + 1. The row with 0 covers a journal that holds no answer
// yet, the shuffled row one whose order has to be kept.
void tst_cutoffruns::goingOnStoresTheUnbrokenRecord_data()
{
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<int>("answered");
    QTest::newRow("file's order, cut at question 3") << false << 2;
    QTest::newRow("file's order, cut at question 1") << false << 0;
    QTest::newRow("shuffled, cut at question 2") << true << 1;
}

// Plays the run twice from the same seed, once straight through and once cut off and resumed, and
// compares the two records field by field. The clock advances add up to 15 s both times.
void tst_cutoffruns::goingOnStoresTheUnbrokenRecord()
{
    QFETCH(bool, shuffled);
    QFETCH(int, answered);
    for (const char *key : {"ShuffleQuestions", "ShuffleVariants"})
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QLatin1String(key),
                              shuffled ? QStringLiteral("1") : QStringLiteral("0")),
                 QString());

    // the unbroken run: 5 s per question
    {
        ModalDriver driver;
        driver.actions[QStringLiteral("frmLogin")] = [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("txtlogin"))->setText(kPupil);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        };
        driver.actions[QStringLiteral("frmtest")] = [&](QWidget *w) {
            for (const int slot : kChoices) {
                m_clock.advance(5000);
                answer(w, slot);
            }
        };
        driver.actions[QStringLiteral("frmResult")] = [](QWidget *w) {
            QTest::keyClick(w, Qt::Key_Escape);
        };
        frmLogin::RunTest(nullptr, kThree, m_services);
    }
    QCOMPARE(m_store.records.size(), 1);
    QVERIFY(headers(m_services.journalFolder).isEmpty());
    // Taking the record out also empties the store, which cutOff requires and which leaves the
    // resumed record as the only one counted below.
    const ResultRecord unbroken = m_store.records.takeFirst();
    // Three questions at 5000 ms are 15 s, and the record shows them in the middle field:
    // "00:15:00" is not fifteen minutes.
    QCOMPARE(unbroken.usedTime, QStringLiteral("00:15:00"));

    // the same run, with the same order, cut off and gone on with at the next start
    m_random = std::make_unique<QRandomGenerator>(29u);
    // The old generator has just been deleted, so the services need the address of the new one
    // before the next run.
    m_services.random = m_random.get();
    cutOff(kThree, answered);
    // Forgets messages recorded so far, so that the count below covers the offer alone.
    Prompt::clearRecord();
    ModalDriver driver;
    QString title;
    // 0 means that no slot was found selected, since slots start at 1.
    int selected = 0;
    driver.actions[QStringLiteral("frmtest")] = [&](QWidget *w) {
        title = w->windowTitle();
        // Reads the selection before anything is answered. A resumed window should show the slot
        // of the last answer, for example slot 1 after two answers, and slot 1 when there was
        // none.
        for (int slot = 1; slot <= 4; ++slot)
            if (w->findChild<QRadioButton *>(QStringLiteral("var%1").arg(slot))->isChecked())
                selected = slot;
        m_clock.advance(3000); // the rest of the question's 5 s
        // The first pass adds no time, because the 3 s above already complete its question. With
        // one answer given before the cut: 5 + 2 + 3 s, then 5 s for the third question, 15 s in
        // all.
        for (int i = answered; i < 3; ++i) {
            if (i > answered)
                m_clock.advance(5000);
            answer(w, kChoices[i]);
        }
    };
    driver.actions[QStringLiteral("frmResult")] = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Escape);
    };
    // Answers must be queued before Offer, which uses them up while it runs. Yes means going on.
    Prompt::setNextAnswer(QMessageBox::Yes);
    // The callback tells Offer whether the teacher is the one discarding; here it says no, and
    // going on works all the same.
    cutoffruns::Offer(nullptr, m_services, [] { return false; });

    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY2(Prompt::shown().first().text.startsWith(cutoffruns::offerText(
                 QStringLiteral("Планеты"), kPupil, answered + 1, QStringLiteral("3"))),
             qPrintable(Prompt::shown().first().text));
    QCOMPARE(title, QStringLiteral("Тест: вопрос № %1 из 3").arg(answered + 1));
    // the selection stays from the last answer, as it would have
    QCOMPARE(selected, answered > 0 ? kChoices[answered - 1] : 1);
    QCOMPARE(m_store.records.size(), 1);
    const ResultRecord resumed = m_store.records.first();
    QCOMPARE(resumed.pupilName, unbroken.pupilName);
    QCOMPARE(resumed.testTitle, unbroken.testTitle);
    QCOMPARE(resumed.testTopic, unbroken.testTopic);
    QCOMPARE(resumed.rightCount, unbroken.rightCount);
    QCOMPARE(resumed.usedTime, unbroken.usedTime);
    QCOMPARE(resumed.questionCount, unbroken.questionCount);
    QCOMPARE(resumed.result, unbroken.result);
    // Must hold before the loop, which indexes three answers without checking.
    QCOMPARE(resumed.answers.size(), 3);
    // The choices are slots on the screen, so in the shuffled row questions and variants agree
    // only if the resumed run shows the order the cut run was dealt.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(resumed.answers[i].question, unbroken.answers[i].question);
        QCOMPARE(resumed.answers[i].variant, unbroken.answers[i].variant);
        QCOMPARE(resumed.answers[i].right, unbroken.answers[i].right);
    }
    QVERIFY(headers(m_services.journalFolder).isEmpty());
}

void tst_cutoffruns::cutAtTheResultWindowIsStoredOnce()
{
    // the crash came once the result window was up, or just after it stored
    Files left;
    {
        ModalDriver driver;
        driver.actions[QStringLiteral("frmLogin")] = [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("txtlogin"))->setText(kPupil);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        };
        driver.actions[QStringLiteral("frmtest")] = [&](QWidget *w) {
            for (const int slot : kChoices) {
                m_clock.advance(5000);
                answer(w, slot);
            }
        };
        driver.actions[QStringLiteral("frmResult")] = [&](QWidget *w) {
            // By now all three answers are in the journal but the run has not finished with it;
            // after RunTest it is gone.
            left = snapshot(m_services.journalFolder);
            QTest::keyClick(w, Qt::Key_Escape);
        };
        frmLogin::RunTest(nullptr, kThree, m_services);
    }
    QCOMPARE(m_store.records.size(), 1);
    // A copy, not a reference: storing the second record may move the list's memory.
    const ResultRecord first = m_store.records.first();
    // Two empty keys would also compare equal, so the comparison further down means something only
    // with a key present.
    QVERIFY(!first.key.isEmpty());
    restore(m_services.journalFolder, left);

    Prompt::clearRecord();
    Prompt::setNextAnswer(QMessageBox::Yes);
    ModalDriver driver;
    driver.actions[QStringLiteral("frmResult")] = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Escape);
    };
    cutoffruns::Offer(nullptr, m_services, [] { return false; });
    // No question is left to answer, so going on leads straight to the result window.
    QVERIFY(!driver.seen.contains(QStringLiteral("frmtest")));
    // Two calls reached the recording store; the equal keys let a real store see them as one
    // result.
    QCOMPARE(m_store.records.size(), 2);
    const ResultRecord &again = m_store.records.last();
    // the same record under the same key: a store keeps it once
    QCOMPARE(again.key, first.key);
    QCOMPARE(again.result, first.result);
    QCOMPARE(again.usedTime, first.usedTime);
    QCOMPARE(again.answers.size(), 3);
    QCOMPARE(again.answers.last().variant, first.answers.last().variant);
    QVERIFY(headers(m_services.journalFolder).isEmpty());
}

// The pupil row queues Yes for storing as well, to show that it has no effect without the teacher.
void tst_cutoffruns::discardingIsTheTeachers_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("keep"); // the answer to "store as it stood?"
    QTest::addColumn<bool>("stays");
    QTest::addColumn<bool>("stored");
    QTest::newRow("pupil") << false << int(QMessageBox::Yes) << true << false;
    QTest::newRow("teacher, stored as interrupted")
        << true << int(QMessageBox::Yes) << false << true;
    QTest::newRow("teacher, not stored") << true << int(QMessageBox::No) << false << false;
    QTest::newRow("teacher changes mind") << true << int(QMessageBox::Cancel) << true << false;
}

void tst_cutoffruns::discardingIsTheTeachers()
{
    QFETCH(bool, teacher);
    QFETCH(int, keep);
    QFETCH(bool, stays);
    QFETCH(bool, stored);
    cutOff(kThree, 2);
    // Answers are used in the order queued: Reset chooses discarding, and the next one says
    // whether to store the run as it stood.
    Prompt::setNextAnswer(QMessageBox::Reset);
    Prompt::setNextAnswer(QMessageBox::StandardButton(keep));
    ModalDriver driver; // no test window may come
    cutoffruns::Offer(nullptr, m_services, [teacher] { return teacher; });
    QVERIFY(!driver.seen.contains(QStringLiteral("frmtest")));
    // The journal stays when the pupil is refused or the teacher cancels; in the other rows it
    // goes, stored or not.
    QCOMPARE(headers(m_services.journalFolder).size(), stays ? 1 : 0);
    QCOMPARE(m_store.records.size(), stored ? 1 : 0);
    if (stored) {
        const ResultRecord &r = m_store.records.first();
        // Two right answers out of three are 66.67%, cut down to 66, and the interrupted question
        // is the third.
        QCOMPARE(r.result,
                 QStringLiteral("Работа выполнена на 66% (тест прерван на вопросе 3 из 3)"));
        QCOMPARE(r.answers.size(), 2);
        // Two answers at 5 s and 2 s on the open question make 12 s; the time of the unfinished
        // question counts too.
        QCOMPARE(r.usedTime, QStringLiteral("00:12:00"));
    }
    if (!teacher)
        QVERIFY(Prompt::shown().last().text.startsWith(
            QStringLiteral("Удалить прерванный тест может только учитель")));
}

void tst_cutoffruns::severalRunsAreOfferedInTurn()
{
    cutOff(kThree, 1);
    Files first = snapshot(m_services.journalFolder);
    // cutOff insists on finding a single header when it is done, so the first journal waits in
    // memory while the second is made.
    for (const QString &name : headers(m_services.journalFolder))
        QVERIFY(QFile::remove(QDir(m_services.journalFolder).filePath(name)));
    cutOff(kThree, 2);
    // The first run's files are written last, so file times would give the wrong order for the
    // checks below.
    restore(m_services.journalFolder, first);
    // Also shows that the two journals have different names; otherwise the restore would have
    // overwritten one.
    QCOMPARE(headers(m_services.journalFolder).size(), 2);
    Prompt::clearRecord();
    // No leaves a run where it is, and Offer moves on to the next one.
    Prompt::setNextAnswer(QMessageBox::No);
    Prompt::setNextAnswer(QMessageBox::No);
    cutoffruns::Offer(nullptr, m_services, [] { return false; });
    // oldest first; both left for the next start
    QCOMPARE(Prompt::shown().size(), 2);
    QVERIFY(Prompt::shown()[0].text.contains(QStringLiteral("на вопросе 2 из 3")));
    QVERIFY(Prompt::shown()[1].text.contains(QStringLiteral("на вопросе 3 из 3")));
    QCOMPARE(headers(m_services.journalFolder).size(), 2);
}

void tst_cutoffruns::aJournalThatCannotBeWrittenIsSaid()
{
    // a file where the folder should be: the journal cannot be begun
    QFile blocker(m_journals->filePath(QStringLiteral("runs")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // RunTest is called directly below because cutOff needs a journal to copy, and none can be
    // made here.
    m_services.journalFolder = blocker.fileName();
    ModalDriver driver;
    driver.actions[QStringLiteral("frmLogin")] = [](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("txtlogin"))->setText(kPupil);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    };
    driver.actions[QStringLiteral("frmtest")] = [](QWidget *w) {
        for (const int slot : kChoices)
            answer(w, slot);
    };
    driver.actions[QStringLiteral("frmResult")] = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Escape);
    };
    frmLogin::RunTest(nullptr, kThree, m_services);
    // said before the run, and the run goes on to its record
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY2(Prompt::shown().first().text.startsWith(
                 QStringLiteral("Не удаётся сохранять ход теста на диск")),
             qPrintable(Prompt::shown().first().text));
    QCOMPARE(m_store.records.size(), 1);
    QCOMPARE(m_store.records.first().answers.size(), 3);
}

void tst_cutoffruns::changedTestCannotGoOn()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("three.vlm"));
    QVERIFY(QFile::copy(kThree, copy));
    // The copy takes over the permissions of the fixture, which may be read-only; the append below
    // needs write access.
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Runs on the copy, since the edit that follows must not touch the shared fixture.
    cutOff(copy, 1);
    {
        // The inner block closes the file, so the edit is on the disk before Offer reads the test.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::Append));
        // The added line holds no question, yet the test counts as changed.
        file.write("\r\n; edited\r\n");
    }
    Prompt::clearRecord();
    Prompt::setNextAnswer(QMessageBox::Yes); // not on offer
    ModalDriver driver;
    cutoffruns::Offer(nullptr, m_services, [] { return false; });
    QVERIFY(!driver.seen.contains(QStringLiteral("frmtest")));
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("с тех пор изменился")));
    // The journal is kept although the run cannot go on, and nothing is stored for it.
    QCOMPARE(headers(m_services.journalFolder).size(), 1);
    QCOMPARE(m_store.records.size(), 0);
}

void tst_cutoffruns::damagedJournalIsSetAside()
{
    cutOff(kThree, 1);
    // Remembered now, because the header is about to leave the folder and must turn up in
    // set-aside under the same name.
    const QString name = headers(m_services.journalFolder).first();
    {
        QFile file(QDir(m_services.journalFolder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An object that breaks off after its first member, so it cannot be parsed as JSON.
        file.write("{\"version\":1,");
    }
    Prompt::clearRecord();
    cutoffruns::Offer(nullptr, m_services, [] { return true; });
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Critical);
    const QString text = Prompt::shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("повреждён")), qPrintable(text));
    const QString aside = QDir(m_services.journalFolder).filePath(QStringLiteral("set-aside"));
    // The message shows the folder with the platform's own separators, so the expected path is
    // converted likewise.
    QVERIFY2(text.contains(QDir::toNativeSeparators(aside)), qPrintable(text));
    QVERIFY(headers(m_services.journalFolder).isEmpty());
    QVERIFY(QFile::exists(QDir(aside).filePath(name)));
    // offered no more
    Prompt::clearRecord();
    // A second start finds nothing: the message comes once, not at each start.
    cutoffruns::Offer(nullptr, m_services, [] { return true; });
    QVERIFY(Prompt::shown().isEmpty());
}

QTEST_MAIN(tst_cutoffruns)
#include "tst_cutoffruns.moc"
