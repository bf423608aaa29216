// The countdown and elapsed-time clocks of the test window and the timers
// that drive them from a monotonic clock.
#include "documents/clsINI.h"
#include "taking/steppedtimer.h"
#include "taking/testclocks.h"
#include "taking/tickclock.h"

#include <QTest>

// Qt Test runs a slot that has a _data partner once for each row of it; the other slots run once.
// No test waits for real time: the countdown and the elapsed clock are stepped by hand, the timer
// by a ManualTickClock.
class tst_clock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countdownDisplay_data();
    void countdownDisplay();
    void timeOutTick_data();
    void timeOutTick();
    void countdownStartsAfresh();
    void limitFromSetting_data();
    void limitFromSetting();
    void periods_data();
    void periods();
    void timeText_data();
    void timeText();
    void elapsed_data();
    void elapsed();
    void ticksFollowTheClock();
    void restartFromTickKeepsRealTime();
    void stopInsideTickEndsDelivery();
};

namespace {
// The caption of "m" after each tick, until the time is up (that tick's
// display is left out: the question is answered then).
QStringList runDown(int16_t limit, int maxTicks, int *timeOutTick = nullptr)
{
    // The tick on which step() returns true adds no caption, so the list is one shorter than the
    // number of that tick.
    Countdown c;
    c.limitMin = limit;
    c.start();
    QStringList shown;
    for (int tick = 1; tick <= maxTicks; ++tick) {
        if (c.step()) {
            if (timeOutTick) {
                *timeOutTick = tick;
            }
            break;
        }
        shown << c.updateText();
    }
    return shown;
}
} // namespace

void tst_clock::countdownDisplay_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QString>("shown");

    // A second is 20 ticks, shown as 00, 19, 18 down to 01. With limit 1, tick 19 shows 00:59:01,
    // tick 20 moves on to 00:58:00 and tick 21 shows 00:58:19.
    QTest::newRow("default 2, first tick") << 2 << 1 << QStringLiteral("01:59:19");
    QTest::newRow("1, first tick") << 1 << 1 << QStringLiteral("00:59:19");
    QTest::newRow("1, tick 2") << 1 << 2 << QStringLiteral("00:59:18");
    QTest::newRow("1, tick 19") << 1 << 19 << QStringLiteral("00:59:01");
    QTest::newRow("1, next second shows 00 ticks") << 1 << 20 << QStringLiteral("00:58:00");
    QTest::newRow("1, then 19 again") << 1 << 21 << QStringLiteral("00:58:19");
    QTest::newRow("1, last shown") << 1 << 1159 << QStringLiteral("00:02:01");
    QTest::newRow("2, before the last minute") << 2 << 1179 << QStringLiteral("01:01:01");
    // Entered from a longer limit, the last minute opens at 59:05 instead of 59:19, so 5 ticks
    // later, at 1180 + 5 = 1185, it shows 00:58:00.
    QTest::newRow("2, into the last minute") << 2 << 1180 << QStringLiteral("00:59:05");
    QTest::newRow("2, its first second") << 2 << 1185 << QStringLiteral("00:58:00");
    // Earlier minutes do pass through second 0: 59 * 20 = 1180 ticks reach 02:00:00, and 20 more
    // wrap to 01:59:00.
    QTest::newRow("3, seconds reach 0") << 3 << 1180 << QStringLiteral("02:00:00");
    QTest::newRow("3, 0 seconds, tick 1") << 3 << 1199 << QStringLiteral("02:00:01");
    QTest::newRow("3, wrap to 59 takes a minute") << 3 << 1200 << QStringLiteral("01:59:00");
    QTest::newRow("3, second minute runs the same") << 3 << 1201 << QStringLiteral("01:59:19");
}

void tst_clock::countdownDisplay()
{
    QFETCH(int, limit);
    QFETCH(int, tick);
    QFETCH(QString, shown);
    const QStringList all = runDown(int16_t(limit), tick);
    // A shorter list means the time ran out before the tick asked for; the size is checked first
    // because last() needs a non-empty list.
    QCOMPARE(all.size(), tick);
    QCOMPARE(all.last(), QStringLiteral("Осталось времени: ") + shown);
}

void tst_clock::timeOutTick_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("tick");
    // 20 ticks a second: the last minute lasts 58 s, the one before it
    // 59.25 s (1:01:01 goes straight on to 0:59:05), every other one 60 s
    QTest::newRow("1 minute") << 1 << 1160;
    // 1185 ticks lead to 00:58:00, then come the 1140 ticks that a 1-minute run needs from there
    // (1160 - 20): 2325. Each further minute adds 1200.
    QTest::newRow("2 minutes") << 2 << 2325;
    QTest::newRow("3 minutes") << 3 << 3525;
    QTest::newRow("10 minutes") << 10 << 11925;
}

void tst_clock::timeOutTick()
{
    QFETCH(int, limit);
    QFETCH(int, tick);
    int timeOut = 0;
    // The cap only ends the loop should the time never run out; timeOut would then stay 0 and fail
    // the comparison.
    const QStringList shown = runDown(int16_t(limit), 1000000, &timeOut);
    QCOMPARE(timeOut, tick);
    // the seconds never leave 0..59 and the minutes only go down
    int lastMinute = limit;
    for (const QString &caption : shown) {
        // The first colon ends the words before the time; + 2 skips it and the blank after it,
        // leaving a text like "01:59:19" to split.
        const QStringList parts = caption.mid(caption.indexOf(u':') + 2).split(u':');
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts[0].toInt() <= lastMinute);
        lastMinute = parts[0].toInt();
        QVERIFY2(parts[1].toInt() >= 0 && parts[1].toInt() <= 59, qPrintable(caption));
        QVERIFY2(parts[2].toInt() >= 0 && parts[2].toInt() <= 19, qPrintable(caption));
    }
}

void tst_clock::countdownStartsAfresh()
{
    Countdown c;
    c.limitMin = 1;
    c.start();
    for (int i = 0; i < 600; ++i) { // 30 seconds
        QVERIFY(!c.step());
    }
    c.start();
    // Nothing of the 30 seconds is left. Before the first step the caption shows second 59 with 00
    // ticks, and the step after it shows 19.
    QCOMPARE(c.updateText(), QStringLiteral("Осталось времени: 00:59:00"));
    QVERIFY(!c.step());
    QCOMPARE(c.updateText(), QStringLiteral("Осталось времени: 00:59:19"));
}

void tst_clock::limitFromSetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("default text") << QStringLiteral("2") << 2;
    QTest::newRow("leading zero") << QStringLiteral("05") << 5;
    QTest::newRow("largest") << QStringLiteral("32767") << 32767;
    // From here on each text is refused and the default of 2 minutes used: 0 and below, beyond the
    // int16_t range, or not a plain whole number.
    QTest::newRow("0") << QStringLiteral("0") << 2;
    QTest::newRow("too large") << QStringLiteral("32768") << 2;
    QTest::newRow("huge") << QStringLiteral("99999999999999999999") << 2;
    QTest::newRow("negative") << QStringLiteral("-1") << 2;
    QTest::newRow("fraction") << QStringLiteral("1.5") << 2;
    QTest::newRow("letters") << QStringLiteral("abc") << 2;
    QTest::newRow("digits then letters") << QStringLiteral("3x") << 2;
    QTest::newRow("empty") << QString() << 2;
    QTest::newRow("missing marker") << clsINI::Missing() << 2;
}

void tst_clock::limitFromSetting()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QCOMPARE(int(testclocks::limitFromSetting(text)), limit);
}

void tst_clock::periods_data()
{
    QTest::addColumn<QString>("windir");
    QTest::addColumn<int>("timer");
    QTest::addColumn<int>("timer2");
    // Of these rows only this exact spelling gives the long periods; another letter case or a
    // trailing backslash already gives 1 and 10.
    QTest::newRow("C:\\WINNT") << QStringLiteral("C:\\WINNT") << 100 << 100;
    QTest::newRow("lower case") << QStringLiteral("c:\\winnt") << 1 << 10;
    QTest::newRow("C:\\WINDOWS") << QStringLiteral("C:\\WINDOWS") << 1 << 10;
    QTest::newRow("trailing backslash") << QStringLiteral("C:\\WINNT\\") << 1 << 10;
    QTest::newRow("unset") << QString() << 1 << 10;
}

void tst_clock::periods()
{
    QFETCH(QString, windir);
    QFETCH(int, timer);
    QFETCH(int, timer2);
    const testclocks::Periods p = testclocks::periodsFor(windir);
    QCOMPARE(p.timer, timer);
    QCOMPARE(p.timer2, timer2);
}

void tst_clock::timeText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("1:5:0") << 1 << 5 << 0 << QStringLiteral("01:05:00");
    QTest::newRow("zero") << 0 << 0 << 0 << QStringLiteral("00:00:00");
    QTest::newRow("two digits") << 10 << 59 << 99 << QStringLiteral("10:59:99");
    // Parts are padded to two digits but not cut, so 123 minutes keep all three.
    QTest::newRow("three digits") << 123 << 7 << 3 << QStringLiteral("123:07:03");
}

void tst_clock::timeText()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    QFETCH(QString, text);
    QCOMPARE(testclocks::timeText(int16_t(minutes), int16_t(seconds), int16_t(ticks)), text);
}

void tst_clock::elapsed_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("hl");
    QTest::newRow("10 ms, one tick") << 10 << 1 << QStringLiteral("00:00:01");
    QTest::newRow("10 ms, 99 ticks") << 10 << 99 << QStringLiteral("00:00:99");
    QTest::newRow("10 ms, one second") << 10 << 100 << QStringLiteral("00:01:00");
    QTest::newRow("10 ms, one minute") << 10 << 6000 << QStringLiteral("01:00:00");
    QTest::newRow("10 ms, 61.5 s") << 10 << 6150 << QStringLiteral("01:01:50");
    QTest::newRow("100 ms, one second") << 100 << 10 << QStringLiteral("00:01:00");
    // At 100 ms a second has 10 ticks: 1234 ticks are 123.4 s, so 2 min, 3 s and 4 ticks. At 10 ms
    // the last part runs to 99.
    QTest::newRow("100 ms, 2 min 3.4 s") << 100 << 1234 << QStringLiteral("02:03:04");
}

void tst_clock::elapsed()
{
    QFETCH(int, period);
    QFETCH(int, steps);
    QFETCH(QString, hl);
    ElapsedClock clock;
    clock.reset(period);
    // reset() leaves hl empty until the first step.
    QVERIFY(clock.hl.isEmpty());
    for (int i = 0; i < steps; ++i) {
        clock.step();
    }
    QCOMPARE(clock.hl, hl);
}

void tst_clock::ticksFollowTheClock()
{
    ManualTickClock clock;
    SteppedTimer timer(&clock);
    timer.setStepMs(50);
    timer.setInterval(1);
    int ticks = 0;
    connect(&timer, &SteppedTimer::tick, this, [&ticks] { ++ticks; });
    timer.start();

    // a 1 ms period does not make ticks faster than one per 50 ms
    for (int i = 0; i < 100; ++i) {
        clock.advance(1);
    }
    // 100 ms in advances of 1 ms hold two whole steps of 50 ms.
    QCOMPARE(ticks, 2);
    // a late wake-up delivers everything due, once
    clock.advance(1000);
    QCOMPARE(ticks, 22);
    // Nothing is due right after a delivery, so an extra catchUp() adds no tick.
    timer.catchUp();
    QCOMPARE(ticks, 22);
    clock.advance(49);
    QCOMPARE(ticks, 22);
    clock.advance(1);
    QCOMPARE(ticks, 23);
    // setting the period restarts the interval from now
    clock.advance(30);
    timer.setInterval(1);
    clock.advance(30);
    QCOMPARE(ticks, 23);
    // The 30 ms before setInterval() no longer count: 30 + 20 ms after it make the 50.
    clock.advance(20);
    QCOMPARE(ticks, 24);
}

void tst_clock::restartFromTickKeepsRealTime()
{
    ManualTickClock clock;
    SteppedTimer timer(&clock);
    timer.setStepMs(50);
    int ticks = 0;
    connect(&timer, &SteppedTimer::tick, this, [&] {
        ++ticks;
        if (ticks == 3) {
            timer.setInterval(1); // as a time-out's Next does
        }
    });
    timer.start();
    // the restart counts from the moment of tick 3, not from the late wake-up
    clock.advance(500);
    // Tick 3 falls at 150 ms; the 350 ms left of 500 give 7 more ticks, 10 in all.
    // ticksDelivered() counts from the restart, hence 7.
    QCOMPARE(ticks, 10);
    QCOMPARE(timer.ticksDelivered(), int64_t(7));
}

void tst_clock::stopInsideTickEndsDelivery()
{
    ManualTickClock clock;
    SteppedTimer timer(&clock);
    timer.setStepMs(10);
    int ticks = 0;
    connect(&timer, &SteppedTimer::tick, this, [&] {
        if (++ticks == 4) {
            timer.stop();
        }
    });
    timer.start();
    clock.advance(1000);
    // 100 ticks are due at once, but stop() inside the fourth drops the other 96; the second
    // advance shows that they do not come later.
    QCOMPARE(ticks, 4);
    QVERIFY(!timer.isActive());
    clock.advance(1000);
    QCOMPARE(ticks, 4);
}

// These tests need an application object but no GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_clock)
#include "tst_clock.moc"
