#pragma once
// How much of a stream a listener has heard by now, from a mark of what was
// heard at some moment and the stream's rate since: in whole blocks (sample
// frames), never less than an earlier answer, and never past the end of
// what the device was given. Not locked: its output keeps it under its own
// lock.

#include <chrono>
#include <cstdint>

class HeardEstimate {
public:
    using Clock = std::chrono::steady_clock;

    HeardEstimate(uint32_t bytesPerSecond, uint32_t blockAlign);

    // At `at` the listener had heard `bytes`; below zero, that much was
    // still to come before the first byte is heard.
    void Mark(int64_t bytes, Clock::time_point at);
    // The stream stops at `at`: what was heard then stays heard, and no more
    // is, until the next mark.
    void Hold(Clock::time_point at);
    // Whether a mark has been made: before one, nothing counts as heard.
    bool Known() const { return m_bKnown; }
    // The bytes heard at `now` of the `given` bytes the device has taken.
    uint64_t At(Clock::time_point now, uint64_t given) const;

private:
    double m_bytesPerSecond;
    uint32_t m_nBlock;
    bool m_bKnown = false;
    bool m_bHeld = false;
    int64_t m_nMarked = 0;
    Clock::time_point m_markTime;
    mutable uint64_t m_nHeard = 0;  // the last answer: later ones never go back
};
