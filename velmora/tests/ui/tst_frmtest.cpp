// The test window: a whole run by clicks, double-clicks and time-outs, the
// countdown on screen, the timer periods, and the ways a run ends early.
#include "common/prompt.h"
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "documents/textview.h"
#include "shell/settingsstore.h"
#include "taking/frmtest.h"
#include "taking/steppedtimer.h"
#include "taking/testclocks.h"
#include "taking/testr.h"
#include "taking/tickclock.h"
#include "tempsettings.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

// Runs the test window on a clock moved by hand: unless a test uses the system clock, time passes
// through m_clock.advance(), so a limit of minutes runs out at once and at an exact step. testr
// keeps the score, and frmtest shows the questions, with rr as the number of the one on screen,
// counted from 1. Each test declares its testr before the window built on it, so that it outlives
// the window.
class tst_frmtest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void wholeRun_data();
    void wholeRun();
    void limitFromSettings_data();
    void limitFromSettings();
    void hiddenVariantStaysSelected();
    void doubleClickOnNextAnswersTwice();
    void longVariantsAreShownWhole();
    void hugeVariantsKeepTheWindowOnScreen();
    void timeOutAnswersEveryQuestion();
    void countdownOnScreen();
    void systemClockDrivesTheWindow();
    void timerPeriods_data();
    void timerPeriods();
    void closingEndsTheRun();
    void escapeKeepsTheRun();
    void productLabelOpensWebPage();
    void enterOnTheProductLabelPressesNext();
    void countGoneBadDuringRun();
    void fileGoneDuringRun();
    void hugeTextsAreCutShort();
    void unusableCountIsNotLoaded();
    void ampersandShownAsWritten();

private:
    static QRadioButton *var(frmtest &w, int k)
    {
        // Variants are numbered from 1 to 4. A number without a button gives a null pointer.
        return w.findChild<QRadioButton *>(QStringLiteral("var%1").arg(k));
    }
    static QString shownTime(frmtest &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("m"))->text();
    }
    // what a real double-click delivers: a click, then press, double-click and release
    static void doubleClick(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::mousePress(widget, Qt::LeftButton);
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton);
    }
    static void clickNext(frmtest &w)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdNext")), Qt::LeftButton);
    }

    // One clock serves the whole class and init() does not set it back, so the tests count from
    // the moment their window opens, not from zero.
    ManualTickClock m_clock;
    // Left as constructed, so a window given this has no command for opening the web page.
    TestRunServices m_services;
    std::unique_ptr<TempSettings> m_settings;
};

namespace {
const QString kThree = QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm");
// One step of the countdown in milliseconds. Its length follows from the expected times below:
// 2325 steps take 116.25 s, which makes 50 ms a step.
constexpr int64_t kTick = testclocks::kCountdownStepMs;
// The default limit of 2 minutes runs out on this tick.
constexpr int64_t kDefaultTimeOutTick = 2325;
} // namespace

void tst_frmtest::initTestCase()
{
    // Qt's standard paths now lead to test locations, away from the user's own files. In its test
    // mode Prompt records messages for Prompt::shown() and does not hold up the run with a dialog.
    QStandardPaths::setTestModeEnabled(true);
    Prompt::setTestMode(true);
}

void tst_frmtest::init()
{
    // timerPeriods() sets this variable; left in place, it would change the timer periods in the
    // tests after it.
    qunsetenv("windir");
    Prompt::clearRecord();
    // every test starts with an empty settings store
    m_settings.reset();
    // The old object is already gone at this point. A plain assignment without the reset would
    // build the new one while the old one still existed.
    m_settings = std::make_unique<TempSettings>();
}

void tst_frmtest::wholeRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("choices"); // the variant chosen for each question
    QTest::addColumn<int>("right");

    QTest::newRow("clicks, all correct") << QStringLiteral("click") << QList<int>{2, 1, 3} << 3;
    // A choice of 0 leaves the selection alone. Variant 1 is chosen at the start and stays so,
    // which answers 1, 1, 1 where 2, 1, 3 is right: one point, for question 2.
    QTest::newRow("clicks, untouched") << QStringLiteral("click") << QList<int>{0, 0, 0} << 1;
    QTest::newRow("Enter presses Next") << QStringLiteral("enter") << QList<int>{2, 2, 4} << 1;
    QTest::newRow("Enter in the question text")
        << QStringLiteral("enterQuestion") << QList<int>{2, 1, 3} << 3;
    QTest::newRow("double-clicks") << QStringLiteral("double") << QList<int>{2, 1, 3} << 3;
    QTest::newRow("double-click on var3") << QStringLiteral("double") << QList<int>{3, 2, 3} << 1;
}

void tst_frmtest::wholeRun()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, choices);
    QFETCH(int, right);

    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QVERIFY(w.loadError().isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Тест: вопрос №1 из 3"));
    // Until the first tick the label has no time, and its words stand in the other order;
    // "Осталось времени: " comes with the countdown.
    QCOMPARE(shownTime(w), QStringLiteral("Времени осталось: "));
    QVERIFY(var(w, 1)->isChecked());

    // The captions are compared whole: the first has no blank after "№", the later two have one.
    const QStringList captions = {QStringLiteral("Тест: вопрос №1 из 3"),
                                  QStringLiteral("Тест: вопрос № 2 из 3"),
                                  QStringLiteral("Тест: вопрос № 3 из 3")};
    for (int i = 0; i < choices.size(); ++i) {
        QCOMPARE(w.windowTitle(), captions[i]);
        QCOMPARE(w.rr, i + 1);
        QVERIFY(w.isVisible());
        const int k = choices[i];
        if (how == u"double") {
            // A double-click on a variant both chooses it and answers the question, so Next is not
            // clicked. It must count as one answer: the check of rr in the next round would see a
            // second one.
            doubleClick(var(w, k));
        } else {
            if (k) {
                QTest::mouseClick(var(w, k), Qt::LeftButton);
                QVERIFY(var(w, k)->isChecked());
            }
            if (how == u"enter") {
                QTest::keyClick(&w, Qt::Key_Return);
            } else if (how == u"enterQuestion") {
                // Return pressed inside the question text has to answer the question just as
                // Return on the window does.
                QTest::keyClick(w.findChild<QTextEdit *>(QStringLiteral("question")),
                                Qt::Key_Return);
            } else {
                clickNext(w);
            }
        }
        if (i == 0) {
            // question 2 offers two variants only
            QVERIFY(var(w, 1)->isVisible() && var(w, 2)->isVisible());
            QVERIFY(!var(w, 3)->isVisible() && !var(w, 4)->isVisible());
        }
    }
    // The last answer closes the window with Accepted, whereas a run closed by hand gives
    // Rejected. Both timers have to stop as well, or a tick could still reach a run that is over.
    QVERIFY(w.finished());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(run.rightCount, right);
    QVERIFY(!w.timer->isActive());
    QVERIFY(!w.timer2->isActive());
}

void tst_frmtest::limitFromSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("firstTick");
    QTest::addColumn<int>("timeOutTick");
    // firstTick is the label after one step, and timeOutTick is the step at which question 1
    // answers itself. "Time" does the same as "time", so the letter case of the key does not
    // matter. The values 0, 40000 and "abc" give the same two minutes as a missing key.
    QTest::newRow("absent") << QString() << QString() << QStringLiteral("01:59:19") << 2325;
    QTest::newRow("1") << QStringLiteral("time") << QStringLiteral("1")
                       << QStringLiteral("00:59:19") << 1160;
    QTest::newRow("written as Time")
        << QStringLiteral("Time") << QStringLiteral("3") << QStringLiteral("02:59:19") << 3525;
    QTest::newRow("0 falls back") << QStringLiteral("time") << QStringLiteral("0")
                                  << QStringLiteral("01:59:19") << 2325;
    QTest::newRow("40000 falls back")
        << QStringLiteral("time") << QStringLiteral("40000") << QStringLiteral("01:59:19") << 2325;
    QTest::newRow("letters fall back")
        << QStringLiteral("time") << QStringLiteral("abc") << QStringLiteral("01:59:19") << 2325;
}

void tst_frmtest::limitFromSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, firstTick);
    QFETCH(int, timeOutTick);
    // The setting is stored before the window exists, so that the window finds it when it starts.
    // The "absent" row has an empty key and writes nothing.
    if (!key.isEmpty()) {
        QCOMPARE(WriteSetting(QStringLiteral("Options"), key, value), QString());
    }
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    m_clock.advance(kTick);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: ") + firstTick);
    // One step has passed already, so this stops one short of the limit: for 1160 it is 1 + 1158 =
    // 1159. Question 1 must still be open there, and the very next step must answer it.
    m_clock.advance((timeOutTick - 2) * kTick);
    QCOMPARE(w.rr, 1);
    m_clock.advance(kTick);
    QCOMPARE(w.rr, 2);
}

void tst_frmtest::hiddenVariantStaysSelected()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QTest::mouseClick(var(w, 4), Qt::LeftButton);
    clickNext(w);
    // A change of question neither moves nor clears the selection, even when the chosen button is
    // hidden. Variant 4 was wrong for question 1 too, so the score of 0 below covers both answers.
    QVERIFY(!var(w, 4)->isVisible());
    QVERIFY(var(w, 4)->isChecked());
    clickNext(w); // scores variant 4 for question 2: no point
    QCOMPARE(run.rightCount, 0);
    // question 3 shows all four again, var4 still the choice
    QVERIFY(var(w, 3)->isVisible() && var(w, 4)->isVisible());
    QVERIFY(var(w, 4)->isChecked());
}

void tst_frmtest::doubleClickOnNextAnswersTwice()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QTest::mouseClick(var(w, 2), Qt::LeftButton);
    // Both clicks count as answers, and both give variant 2, since the selection carries over:
    // question 1 earns the point, question 2 does not, and question 3 is on screen.
    doubleClick(w.findChild<QPushButton *>(QStringLiteral("cmdNext")));
    QCOMPARE(w.rr, 3);
    QCOMPARE(run.rightCount, 1); // variant 2 is right for question 1 only
}

void tst_frmtest::longVariantsAreShownWhole()
{
    testr run(QStringLiteral(VELMORA_TEST_DATA "/taking_long.vlm"));
    frmtest w(run, m_services, &m_clock);
    w.show();
    // The sizes are read once the window is on screen, when the layout has been applied to the
    // real width.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int oneLine = var(w, 1)->fontMetrics().height();
    // For each button: it ends inside the window, it is as high as its wrapped text needs at its
    // present width, and it ends above the next button. A failed check leaves only this lambda,
    // but the test is still marked as failed.
    auto checkNothingCut = [&] {
        for (int k = 1; k <= 4; ++k) {
            QRadioButton *button = var(w, k);
            QVERIFY(button->geometry().bottom() < w.height());
            QVERIFY(button->height() >= button->heightForWidth(button->width()));
            if (k < 4) {
                QVERIFY(button->geometry().bottom() < var(w, k + 1)->geometry().top());
            }
        }
    };
    checkNothingCut();
    QVERIFY(var(w, 1)->height() > 2 * oneLine); // wrapped onto a further line
    QVERIFY(w.height() > 250);

    // the short variants of question 2 keep the window as it is
    const QSize size = w.size();
    clickNext(w);
    QCOMPARE(w.rr, 2);
    checkNothingCut();
    QCOMPARE(w.size(), size);
}

void tst_frmtest::hugeVariantsKeepTheWindowOnScreen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.vlm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Question 1 is short, while each variant of question 2 has 2000 characters (400 times "word
    // "). The window therefore opens small and has to cope with the growth while it is shown.
    file.write("[Main]\r\nKolvo=2\r\n[Questions]\r\nQuestion1=q\r\nQuestion2=q\r\n[Variants]\r\n"
               "Variant1(1)=a\r\nVariant2(1)=b\r\n");
    for (int k = 1; k <= 4; ++k) {
        file.write("Variant" + QByteArray::number(k) + "(2)=" + QByteArray("word ").repeated(400) +
                   "\r\n");
    }
    // Closing writes out what is still buffered, before testr is given the path.
    file.close();

    testr run(path);
    frmtest w(run, m_services, &m_clock);
    w.show();
    clickNext(w);
    QCOMPARE(w.rr, 2);
    const QRect area = w.screen()->availableGeometry();
    // frameGeometry() includes the title bar and borders, and availableGeometry() leaves out areas
    // such as the taskbar, so the whole window has to be visible. Next must lie inside it too, or
    // the run could not go on by mouse.
    QVERIFY(area.contains(w.frameGeometry()));
    auto *next = w.findChild<QPushButton *>(QStringLiteral("cmdNext"));
    QVERIFY(next->geometry().bottom() < w.height());
}

void tst_frmtest::timeOutAnswersEveryQuestion()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QTest::mouseClick(var(w, 2), Qt::LeftButton);

    // One step before the limit nothing is answered. The step after it scores the chosen variant
    // as a click on Next would, and moves on to question 2.
    m_clock.advance((kDefaultTimeOutTick - 1) * kTick);
    QCOMPARE(w.rr, 1);
    m_clock.advance(kTick);
    QCOMPARE(w.rr, 2);
    QCOMPARE(run.rightCount, 1); // variant 2 was right for question 1
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:59:00"));

    // one late wake-up covering both remaining questions answers them in turn
    m_clock.advance(2 * kDefaultTimeOutTick * kTick + 5000);
    // The jump above is 2 x 116.25 + 5 = 237.5 s in one call. The second time-out has to be
    // counted from the moment the first fell due, not from the late wake-up, for both to fit into
    // it.
    QVERIFY(w.finished());
    QVERIFY(!w.isVisible());
    QCOMPARE(run.rightCount, 1); // variant 2 is wrong for questions 2 and 3
    // 3 x 116.25 s of real time; the 5 s after the end do not count
    QCOMPARE(w.hl, QStringLiteral("05:48:75"));
}

void tst_frmtest::countdownOnScreen()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QVERIFY(w.hl.isEmpty());
    m_clock.advance(kTick);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:59:19"));
    // One step has already gone by; taking it off makes exactly 30 s since the window opened.
    m_clock.advance(30000 - kTick);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:29:00"));
    QCOMPARE(w.hl, QStringLiteral("00:30:00"));

    // answered after 30 s: the label keeps its value until the next tick,
    // which starts from the full limit again; the elapsed time goes on
    clickNext(w);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:29:00"));
    m_clock.advance(kTick);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:59:19"));
    // 30 s and one step of 50 ms, which is five hundredths: the answer starts the countdown again
    // but not this clock.
    QCOMPARE(w.hl, QStringLiteral("00:30:05"));
}

void tst_frmtest::systemClockDrivesTheWindow()
{
    // The window gets no clock and the current one is cleared, so real time drives it. QTRY_VERIFY
    // processes events while it waits. The label is compared up to the seconds only, as its last
    // figure depends on the moment of the look.
    TickClock::setCurrent(nullptr);
    testr run(kThree);
    frmtest w(run, m_services);
    w.show();
    QTRY_VERIFY(shownTime(w).startsWith(QStringLiteral("Осталось времени: 01:59:")));
    QTRY_VERIFY(!w.hl.isEmpty());
}

void tst_frmtest::timerPeriods_data()
{
    QTest::addColumn<QByteArray>("windir");
    QTest::addColumn<int>("timer");
    QTest::addColumn<int>("timer2");
    QTest::addColumn<QString>("secondHl");
    // The directory is compared with its letter case: "C:\WINNT" gives 100 and 100, while
    // "c:\winnt" gives 1 and 10, as another directory does. The elapsed time after one second is
    // the same in the three rows.
    QTest::newRow("C:\\WINNT") << QByteArray("C:\\WINNT") << 100 << 100
                               << QStringLiteral("00:01:00");
    QTest::newRow("c:\\winnt") << QByteArray("c:\\winnt") << 1 << 10 << QStringLiteral("00:01:00");
    QTest::newRow("C:\\WINDOWS") << QByteArray("C:\\WINDOWS") << 1 << 10
                                 << QStringLiteral("00:01:00");
}

void tst_frmtest::timerPeriods()
{
    QFETCH(QByteArray, windir);
    QFETCH(int, timer);
    QFETCH(int, timer2);
    QFETCH(QString, secondHl);
    // Set before the window is built, because the periods are expected to be in force as soon as
    // it is shown.
    qputenv("windir", windir);

    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QCOMPARE(w.timer->interval(), timer);
    QCOMPARE(w.timer2->interval(), timer2);
    // whatever the periods, the clocks count real time
    m_clock.advance(1000);
    QCOMPARE(w.hl, secondHl);
    QCOMPARE(shownTime(w), QStringLiteral("Осталось времени: 01:58:00"));
    clickNext(w);
    // The first answer sets the period of timer to 1 whatever it was, so in the "C:\WINNT" row it
    // falls from 100 to 1. timer2 keeps its own period.
    QCOMPARE(w.timer->interval(), 1);
    QCOMPARE(w.timer2->interval(), timer2);
}

void tst_frmtest::closingEndsTheRun()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    clickNext(w);
    m_clock.advance(1000);
    // Closing by hand gives the run up: Rejected, not finished, and hl keeps the one second that
    // had passed.
    QVERIFY(w.close());
    QVERIFY(!w.finished());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.timer->isActive());
    QVERIFY(!w.timer2->isActive());
    QCOMPARE(w.hl, QStringLiteral("00:01:00"));
    // Ten minutes are far beyond the limit of 116.25 s. If a timer were still running, question 2
    // would answer itself and rr would move on.
    m_clock.advance(10 * 60 * 1000);
    QCOMPARE(w.rr, 2);
}

void tst_frmtest::escapeKeepsTheRun()
{
    testr run(kThree);
    frmtest w(run, m_services, &m_clock);
    w.show();
    // QDialog by default closes on Escape, which would end the run at a stray key press. Here the
    // window must stay open and go on counting.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(w.timer->isActive());
}

void tst_frmtest::productLabelOpensWebPage()
{
    int opened = 0;
    TestRunServices services;
    services.openWebPage = [&opened] { ++opened; };
    testr run(kThree);
    frmtest w(run, services, &m_clock);
    w.show();
    auto *label = w.findChild<QLabel *>(QStringLiteral("Метка1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Velmora"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(opened, 1);
    // Opening the page must neither answer the question nor close the window.
    QCOMPARE(w.rr, 1);
    QVERIFY(w.isVisible());

    // without the command the click does nothing
    testr other(kThree);
    frmtest quiet(other, m_services, &m_clock);
    quiet.show();
    QTest::mouseClick(quiet.findChild<QLabel *>(QStringLiteral("Метка1")), Qt::LeftButton);
    QVERIFY(quiet.isVisible());
}

void tst_frmtest::enterOnTheProductLabelPressesNext()
{
    int opened = 0;
    TestRunServices services;
    services.openWebPage = [&opened] { ++opened; };
    testr run(kThree);
    frmtest w(run, services, &m_clock);
    w.show();
    // Focus and the Tab key depend on an active window, so activation is awaited before the focus
    // is looked at.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), var(w, 1));

    auto *label = w.findChild<QLabel *>(QStringLiteral("Метка1"));
    // Presses Tab until the label has the focus, eight times at most. If the label were missing
    // from the tab order, this would return false and not loop without end.
    auto tabToLabel = [&] {
        for (int i = 0; i < 8 && QApplication::focusWidget() != label; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return QApplication::focusWidget() == label;
    };
    QVERIFY(tabToLabel());
    QTest::keyClick(label, Qt::Key_Return);
    QCOMPARE(w.rr, 2);
    // Key_Return is the main key and Key_Enter the one on the keypad. Both have to answer the
    // question, and neither may open the page.
    QTest::keyClick(label, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.rr, 3);
    QCOMPARE(opened, 0);

    // Space opens the page from the keyboard; the run goes on
    QVERIFY(tabToLabel());
    QTest::keyClick(label, Qt::Key_Space);
    QCOMPARE(opened, 1);
    QCOMPARE(w.rr, 3);
    QVERIFY(w.isVisible());
}

void tst_frmtest::countGoneBadDuringRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    // The test rewrites the file, so it works on a copy; other tests read the original.
    QVERIFY(QFile::copy(kThree, path));
    testr run(path);
    frmtest w(run, m_services, &m_clock);
    w.show();
    clickNext(w);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The count changes between two questions: question 2 came on screen while it was still 3.
    bytes.replace("Kolvo=3", "Kolvo=0");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    clickNext(w); // shows question 3 with the count now 0: the run stops
    // The run ends without being finished, and the one message names the file, so the teacher can
    // tell which test is damaged.
    QVERIFY(!w.isVisible());
    QVERIFY(!w.finished());
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Ошибка"));
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("t.vlm")));
}

void tst_frmtest::fileGoneDuringRun()
{
    // the run goes on from the copy read last, and nothing is said
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    QVERIFY(QFile::copy(kThree, path));
    testr run(path);
    frmtest w(run, m_services, &m_clock);
    w.show();
    // The selection carries over from question to question, so each right variant (2, 1, 3) has to
    // be clicked anew.
    QTest::mouseClick(var(w, 2), Qt::LeftButton);
    clickNext(w);
    // From here on the file cannot be read again, yet question 3 still has to come up with its
    // text and be scored.
    QVERIFY(QFile::remove(path));
    QTest::mouseClick(var(w, 1), Qt::LeftButton);
    clickNext(w);
    QCOMPARE(w.rr, 3);
    QCOMPARE(w.findChild<QTextEdit *>(QStringLiteral("question"))->toPlainText(),
             QStringLiteral("Вопрос №3: Какая планета самая большая?"));
    QTest::mouseClick(var(w, 3), Qt::LeftButton);
    clickNext(w);
    QVERIFY(w.finished());
    QCOMPARE(run.rightCount, 3);
    QVERIFY(Prompt::shown().isEmpty());
    QCOMPARE(run.BuildResult(QStringLiteral("a b"), w.hl).resultat,
             QStringLiteral("Работа выполнена на 100%"));
}

void tst_frmtest::hugeTextsAreCutShort()
{
    // a million letters without a blank took minutes to lay out
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.vlm"));
    const QByteArray huge(1000000, 'x');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Main]\r\nKolvo=1\r\n[Questions]\r\nQuestion1=" + huge +
               "\r\n[Variants]\r\nVariant1(1)=" + huge +
               "\r\nVariant2(1)=b\r\nVariant3(1)=\r\nVariant4(1)=\r\n");
    file.close();

    testr run(path);
    frmtest w(run, m_services, &m_clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *question = w.findChild<QTextEdit *>(QStringLiteral("question"));
    const QString shown = question->toPlainText();
    // The text is cut to kShownQuestion characters and one "…" is added. The size is that of the
    // whole shown text, so the words "Вопрос №1: " count towards the limit.
    QCOMPARE(shown.size(), textview::kShownQuestion + 1);
    QVERIFY(shown.startsWith(QStringLiteral("Вопрос №1: xxx")));
    QVERIFY(shown.endsWith(u'…'));
    // The shown part has no blank within the long word, so wrapping at blanks alone could not keep
    // it inside the field.
    QCOMPARE(question->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(var(w, 1)->text().size(), textview::kShownVariant + 1);
    QVERIFY(var(w, 1)->text().endsWith(u'…'));
    QCOMPARE(var(w, 2)->text(), QStringLiteral("b"));
    // the long variant wraps within the window, which stays on the screen
    QVERIFY(var(w, 1)->height() > 3 * var(w, 2)->height());
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));

    // the whole text is what counts: the answer is scored as usual
    clickNext(w);
    QVERIFY(w.finished());
}

void tst_frmtest::unusableCountIsNotLoaded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.vlm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "x" is not a number. The window reports this through loadError(), with the name of the file,
    // before it is shown, and the countdown must not have started.
    file.write("[Main]\r\nKolvo=x\r\n");
    file.close();
    testr run(path);
    frmtest w(run, m_services, &m_clock);
    QVERIFY(w.loadError().contains(QStringLiteral("bad.vlm")));
    QVERIFY(!w.timer->isActive());
}

void tst_frmtest::ampersandShownAsWritten()
{
    // a teacher's "&" is text, not the access letter of the option button
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("amp.vlm"));
    testfile::Content content;
    content.title = QStringLiteral("T");
    content.topic = QStringLiteral("Информатика");
    content.author = QStringLiteral("A");
    content.countText = QStringLiteral("1");
    content.questions.push_back({QStringLiteral("Q"),
                                 {QString::fromUtf8("Процедуры & функции"), QStringLiteral("b"),
                                  QStringLiteral("c"), QStringLiteral("d")},
                                 1});
    clsINI doc;
    doc.setFileName(path);
    // The file is written by writeContent() and read back by the run, so the "&" has to come
    // through both before it reaches the button.
    QCOMPARE(testfile::writeContent(doc, content), QString());
    testr run(path);
    frmtest w(run, m_services, &m_clock);
    w.show();
    // A button takes a single "&" as the mark of its access key and shows "&&" as one "&". The
    // empty key sequence means that no letter was taken as a key, and undoing the doubling must
    // give back the teacher's wording.
    QCOMPARE(QKeySequence::mnemonic(var(w, 1)->text()), QKeySequence());
    QCOMPARE(var(w, 1)->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
             QString::fromUtf8("Процедуры & функции"));
}

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test: it fills the table of rows for the slot of the same name.
QTEST_MAIN(tst_frmtest)
#include "tst_frmtest.moc"
