// TickClock: the monotonic time of the test window's clocks, real or by hand.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>

// Where the test window's clocks take the time from: a monotonic count of
// milliseconds. The system clock follows real time; a test installs a
// ManualTickClock and moves it forward by hand.
class TickClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int64_t nowMs() const = 0;

    // The clock new test windows use: the one set by setCurrent(), else the system clock.
    static TickClock *current();
    // nullptr goes back to the system clock. The caller keeps ownership.
    static void setCurrent(TickClock *clock);

Q_SIGNALS:
    // The time jumped forward outside the event loop (manual clocks only);
    // timers bound to the clock catch up at once.
    void advanced();
};

// Real time from the system's monotonic clock.
class SystemTickClock final : public TickClock
{
    Q_OBJECT
public:
    SystemTickClock();
    int64_t nowMs() const override { return m_start.elapsed(); }

private:
    QElapsedTimer m_start;
};

// Time that moves only when told to.
class ManualTickClock final : public TickClock
{
    Q_OBJECT
public:
    using TickClock::TickClock;
    int64_t nowMs() const override { return m_now; }
    void advance(int64_t ms);

private:
    int64_t m_now = 0;
};
