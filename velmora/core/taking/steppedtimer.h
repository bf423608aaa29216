// SteppedTimer: the test window's timers, ticking by a TickClock.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

class TickClock;

// A timer whose ticks follow a TickClock rather than the wake-ups of the
// system timer: tick k of an interval falls at start + k * stepMs, so a
// wake-up that comes late or coalesces delivers every tick that is due, and a
// period of 1 ms does not make the ticks come faster.
//
// interval() is the period the window asks for. The real wake-up is at the
// next tick, never sooner than interval() and never sooner than
// minimumWakeMs() (a clock nobody watches may wake rarely and catch up).
class SteppedTimer : public QObject
{
    Q_OBJECT
public:
    explicit SteppedTimer(TickClock *clock, QObject *parent = nullptr);

    void setStepMs(int ms);
    int stepMs() const { return m_stepMs; }
    void setMinimumWakeMs(int ms) { m_minWakeMs = ms; }
    int minimumWakeMs() const { return m_minWakeMs; }

    int interval() const { return m_interval; }
    // Sets the period and restarts the interval: from now, or, when called
    // from a tick handler, from the moment of that tick.
    void setInterval(int ms);

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Delivers every tick due by the clock's present time.
    void catchUp();
    // Delivers every tick due by the given time (not later than now).
    void catchUpTo(int64_t time);
    // The moment of the tick being delivered, else the clock's present time.
    int64_t tickTime() const;

    // Ticks delivered since the interval last started.
    int64_t ticksDelivered() const { return m_delivered; }

Q_SIGNALS:
    void tick();

private:
    void schedule();
    void restartAt(int64_t origin);

    TickClock *m_clock;
    QTimer m_wake;
    int m_interval = 1;
    int m_stepMs = 50;
    int m_minWakeMs = 0;
    bool m_active = false;
    bool m_inCatchUp = false;
    int64_t m_origin = 0;
    int64_t m_delivered = 0;
    int64_t m_tickTime = -1; // time of the tick being delivered, else -1
};
