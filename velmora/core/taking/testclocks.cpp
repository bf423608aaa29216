/*
 * Keeps the countdown and the elapsed time as minute, second and tick counters, moved by one tick
 * per step() call, and formats both the same way. Neither class reads a clock, so their pace is
 * that of the calls. The free functions supply the timer periods and the limit the window works
 * with.
 */
#include "testclocks.h"

#include "documents/testfile.h"

#include <QtGlobal>

namespace testclocks {

Periods periodsFor(const QString &windir)
{
    if (windir == QStringLiteral("C:\\WINNT")) {
        return {100, 100};
    }
    return {1, 10};
}

Periods periodsFromEnvironment()
{
    return periodsFor(qEnvironmentVariable("windir"));
}

int16_t limitFromSetting(const QString &text)
{
    bool whole = false;
    const int64_t value = testfile::leadingNumber(text.trimmed(), &whole);
    if (!whole || value < 1 || value > 32767) {
        return kDefaultLimit;
    }
    return int16_t(value);
}

namespace {
QString twoDigits(int16_t n)
{
    // Only 0 to 9 are padded; 100 keeps its three digits.
    return n >= 0 && n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}
} // namespace

QString timeText(int16_t minutes, int16_t seconds, int16_t ticks)
{
    return twoDigits(minutes) + u':' + twoDigits(seconds) + u':' + twoDigits(ticks);
}

} // namespace testclocks

void Countdown::start()
{
    minLeft = int16_t(limitMin - 1);
    secLeft = 59;
    tickLeft = 0;
}

bool Countdown::step()
{
    // Tick 0 borrows a full second's ticks first: 1:59:00 steps to 1:59:19, and the 20th step
    // gives 1:58:00.
    if (tickLeft == 0) {
        tickLeft = testclocks::kCountdownTicksPerSecond;
    }
    tickLeft = int16_t(tickLeft - 1);
    // Tested before the general case, which would turn 1:01:01 into 1:00:00.
    if (minLeft == 1 && secLeft == 1 && tickLeft == 0) {
        // into the last minute: 1:01:01 goes straight on to 0:59:05
        minLeft = 0;
        secLeft = 59;
        tickLeft = 5;
    } else if (tickLeft == 0) {
        // a second has passed; past 0 the seconds wrap to 59 and a minute goes
        if (secLeft == 0) {
            secLeft = 60;
            if (minLeft > 0) {
                minLeft = int16_t(minLeft - 1);
            }
        }
        secLeft = int16_t(secLeft - 1);
    }
    // Time is up on reaching 0:01:00, the step after 0:02:01, not at zero.
    return minLeft == 0 && secLeft == 1 && tickLeft == 0;
}

QString Countdown::updateText()
{
    leftText = testclocks::timeText(minLeft, secLeft, tickLeft);
    return QStringLiteral("Осталось времени: ") + leftText;
}

void ElapsedClock::reset(int periodMs)
{
    tickUsed = 0;
    secUsed = 0;
    minUsed = 0;
    // A period of 10 ms gives 100 ticks a second. Above 1000 ms the division gives 0, which the
    // lower bound raises to 1; tickUsed would never equal 0 after a step, and no second would
    // pass.
    ticksPerSecond = int16_t(qBound(1, 1000 / qMax(1, periodMs), 1000));
    hl.clear();
}

void ElapsedClock::step()
{
    tickUsed = int16_t(tickUsed + 1);
    if (tickUsed == ticksPerSecond) {
        tickUsed = 0;
        secUsed = int16_t(secUsed + 1);
    }
    if (secUsed == 60) {
        secUsed = 0;
        // Minutes do not roll over into hours: 75 minutes read 75:00:00.
        minUsed = int16_t(minUsed + 1);
    }
    hl = testclocks::timeText(minUsed, secUsed, tickUsed);
}
