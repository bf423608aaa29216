// The test window's two clocks: the countdown per question and the run's time.
#pragma once

#include <QString>

#include <cstdint>

// The two clocks of the test window: the per-question countdown shown in the
// label "m" and the elapsed time of the whole run ("hl"). Both count ticks;
// what a tick is in real time is decided by the window's timers.
namespace testclocks {

// The countdown counts 20 ticks to a second.
inline constexpr int kCountdownTicksPerSecond = 20;
inline constexpr int kCountdownStepMs = 1000 / kCountdownTicksPerSecond;
inline constexpr int16_t kDefaultLimit = 2;

// Periods the window asks of its two timers at load, chosen by the system
// folder: exactly "C:\WINNT" (letter case counts) gives 100 ms for both.
struct Periods
{
    int timer = 1;
    int timer2 = 10;
};
Periods periodsFor(const QString &windir);
// The same, from the environment variable windir.
Periods periodsFromEnvironment();

// The "time" setting in minutes; anything but a whole number from 1 to 32767
// gives the default of 2 minutes.
int16_t limitFromSetting(const QString &text);

// Three numbers in the form "0#" joined by ":": 1, 5, 0 -> "01:05:00".
QString timeText(int16_t minutes, int16_t seconds, int16_t ticks);

} // namespace testclocks

// The time left for the question on screen.
class Countdown
{
public:
    int16_t limitMin = testclocks::kDefaultLimit;
    int16_t minLeft = 0;
    int16_t secLeft = 0;
    int16_t tickLeft = 0;
    QString leftText;

    // Full limit again: limitMin - 1 minutes, 59 seconds, 0 ticks.
    void start();
    // One tick. True when the time of the question is up; the caller then
    // answers the question (which starts the countdown afresh, or ends the
    // run) before calling updateText().
    bool step();
    // Sets leftText from the counters and returns the caption of "m".
    QString updateText();
};

// The time used since the test window loaded; never set back by a Next.
class ElapsedClock
{
public:
    int16_t tickUsed = 0;
    int16_t secUsed = 0;
    int16_t minUsed = 0;
    int16_t ticksPerSecond = 100;
    QString hl; // empty until the first tick

    // Ticks of timer2 with the given period make one second each.
    void reset(int periodMs);
    void step();
};
