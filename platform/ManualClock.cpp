#include "platform/ManualClock.h"

#include <cmath>

ManualClock::ManualClock(int64_t frequency, int64_t start) : m_frequency(frequency), m_count(start) {}

void ManualClock::Advance(int64_t counts)
{
    if (counts > 0)
        m_count += counts;
}

void ManualClock::AdvanceMs(double milliseconds)
{
    Advance(std::llround(milliseconds * double(m_frequency) / 1000.0));
}
