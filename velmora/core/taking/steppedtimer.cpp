/*
 * Turns clock time into evenly spaced ticks. The single-shot wake-up and the clock's own signal
 * both lead into one catch-up loop, which emits whatever is due. Tick handlers may stop, restart
 * or re-time the timer from inside that loop: it rereads its state after each tick, and the next
 * wake-up is set once the loop is done.
 */
#include "steppedtimer.h"

#include "tickclock.h"

#include <algorithm>

SteppedTimer::SteppedTimer(TickClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : TickClock::current())
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &SteppedTimer::catchUp);
    connect(m_clock, &TickClock::advanced, this, &SteppedTimer::catchUp);
}

void SteppedTimer::setStepMs(int ms)
{
    m_stepMs = std::max(1, ms);
}

void SteppedTimer::restartAt(int64_t origin)
{
    m_origin = origin;
    m_delivered = 0;
}

void SteppedTimer::setInterval(int ms)
{
    m_interval = std::max(1, ms);
    // Counting from the tick's own moment keeps lateness from adding up: with a step of 50, a tick
    // due at 1000 but handled at 1030 is followed by one at 1050, not 1080.
    restartAt(m_tickTime >= 0 ? m_tickTime : m_clock->nowMs());
    if (m_active && !m_inCatchUp) {
        schedule();
    }
}

void SteppedTimer::start()
{
    m_active = true;
    // Unlike setInterval(), this counts from the present even inside a handler, so ticks still
    // overdue are dropped.
    restartAt(m_clock->nowMs());
    if (!m_inCatchUp) {
        schedule();
    }
}

void SteppedTimer::stop()
{
    m_active = false;
    m_wake.stop();
}

int64_t SteppedTimer::tickTime() const
{
    return m_tickTime >= 0 ? m_tickTime : m_clock->nowMs();
}

void SteppedTimer::catchUp()
{
    catchUpTo(m_clock->nowMs());
}

void SteppedTimer::catchUpTo(int64_t time)
{
    // A handler that leads back here must not emit ticks inside a tick; the outer loop delivers
    // them.
    if (!m_active || m_inCatchUp) {
        return;
    }
    m_inCatchUp = true;
    const int64_t now = std::min(time, m_clock->nowMs());
    while (m_active) {
        const int64_t next = m_origin + (m_delivered + 1) * m_stepMs;
        if (next > now) {
            break;
        }
        ++m_delivered;
        m_tickTime = next;
        Q_EMIT tick(); // may restart the interval or stop the timer
    }
    m_tickTime = -1;
    m_inCatchUp = false;
    schedule();
}

void SteppedTimer::schedule()
{
    if (!m_active) {
        return;
    }
    const int64_t next = m_origin + (m_delivered + 1) * m_stepMs;
    const int64_t untilNext = next - m_clock->nowMs();
    const int64_t wait = std::max<int64_t>({untilNext, m_interval, m_minWakeMs, 1});
    // The cap of a day keeps the wait within int; a wake-up before the next tick finds nothing due
    // and schedules again.
    m_wake.start(int(std::min<int64_t>(wait, int64_t(24) * 3600 * 1000)));
}
