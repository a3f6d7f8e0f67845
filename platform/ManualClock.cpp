/*
 * Moves a test clock's count and its fractional milliseconds together, while the system time
 * floors them, so small steps such as 0.4 ms add up.
 */
#include "platform/ManualClock.h"

#include <cmath>

ManualClock::ManualClock(int64_t frequency, int64_t start) : m_frequency(frequency), m_count(start) {}

int64_t ManualClock::SystemTimeMs() const
{
    return int64_t(std::floor(m_systemMs));
}

void ManualClock::Advance(int64_t counts)
{
    if (counts <= 0)
        return;
    m_count += counts;
    if (m_frequency > 0)
        m_systemMs += double(counts) * 1000.0 / double(m_frequency);
}

void ManualClock::AdvanceMs(double milliseconds)
{
    if (milliseconds <= 0)
        return;
    // At 1,000,000 counts per second, 1.5 ms adds 1500 counts.
    m_count += std::llround(milliseconds * double(m_frequency) / 1000.0);
    m_systemMs += milliseconds;
}
