#pragma once
// A high-resolution monotonic counter: a count that only grows and the number
// of counts per second; and the system time, for timing on a machine without
// such a counter. Timing code asks Clock::Get(); tests set a ManualClock and
// move time themselves.

#include "platform/ProcessWide.h"

#include <cstdint>

class Clock : public ProcessWide<Clock> {
public:
    virtual ~Clock() = default;

    // Counts per second; 0 when the machine has no high-resolution counter.
    virtual int64_t Frequency() const = 0;
    virtual int64_t Count() const = 0;
    // The system time in milliseconds (wall-clock time: it may jump when the
    // clock is set).
    virtual int64_t SystemTimeMs() const = 0;

    // The process-wide clock; the system's monotonic clock until another is
    // set (Set, null restoring the system's clock, or Scoped).
    static Clock& Get();
};
