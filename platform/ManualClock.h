#pragma once
// A clock for tests: it stands still until the test advances it. Its system
// time starts at 0 and moves with it.

#include "platform/Clock.h"

class ManualClock : public Clock {
public:
    // A frequency of 0 stands for a machine without a high-resolution counter.
    explicit ManualClock(int64_t frequency = 1'000'000, int64_t start = 0);

    int64_t Frequency() const override { return m_frequency; }
    int64_t Count() const override { return m_count; }
    int64_t SystemTimeMs() const override;

    // A negative step is ignored: the clock never runs back. Counts move the
    // system time too (unless the frequency is 0); milliseconds move the count
    // by the nearest whole number of counts.
    void Advance(int64_t counts);
    void AdvanceMs(double milliseconds);

private:
    int64_t m_frequency;
    int64_t m_count;
    double m_systemMs = 0.0;
};
