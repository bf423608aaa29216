/*
 * Supplies the installed clock, else one system clock created on first use.
 */
#include "tickclock.h"

namespace {
TickClock *g_override = nullptr;
} // namespace

TickClock *TickClock::current()
{
    if (g_override) {
        return g_override;
    }
    static SystemTickClock system;
    return &system;
}

void TickClock::setCurrent(TickClock *clock)
{
    g_override = clock;
}

SystemTickClock::SystemTickClock()
{
    m_start.start();
}

void ManualTickClock::advance(int64_t ms)
{
    if (ms > 0) {
        // Moved before the signal, so slots reading nowMs() see the new time.
        m_now += ms;
        Q_EMIT advanced();
    }
}
