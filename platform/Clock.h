#pragma once
// A high-resolution monotonic counter: a count that only grows and the number
// of counts per second. Timing code asks Clock::Get(); tests set a ManualClock
// and move time themselves.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;

    // Counts per second; 0 when the machine has no high-resolution counter.
    virtual int64_t Frequency() const = 0;
    virtual int64_t Count() const = 0;

    // The process-wide clock; the system's monotonic clock until another is set.
    static Clock& Get();
    static void Set(Clock* clock);  // null restores the system's clock

    // Sets a clock for the lifetime of the object, then puts the previous one back.
    class Scoped {
    public:
        explicit Scoped(Clock& clock);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Clock* m_previous;
    };
};
