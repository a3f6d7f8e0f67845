#pragma once
// A clock for tests: it stands still until the test advances it.

#include "platform/Clock.h"

class ManualClock : public Clock {
public:
    // A frequency of 0 stands for a machine without a high-resolution counter.
    explicit ManualClock(int64_t frequency = 1'000'000, int64_t start = 0);

    int64_t Frequency() const override { return m_frequency; }
    int64_t Count() const override { return m_count; }

    void Advance(int64_t counts);  // a negative step is ignored: the clock never runs back
    void AdvanceMs(double milliseconds);  // rounded to the nearest count

private:
    int64_t m_frequency;
    int64_t m_count;
};
