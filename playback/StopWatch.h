#pragma once
// The play clock: milliseconds of play since the last Restart, with the time
// spent paused taken out. It reads the high-resolution counter of Clock::Get()
// and, on a machine without one, the system time. The main frame restarts it
// when a play starts, pauses and resumes it with the transport, and feeds its
// time to the note highlight.

#include <cstdint>

class CStopWatch {
public:
    CStopWatch() = default;

    // Starts counting from now, with nothing paused. The counter's frequency is
    // asked for once, by the first Restart.
    void Restart();
    // Milliseconds since the start, less the paused total; restarts first when
    // the stopwatch has never been started. While paused the time goes on
    // until Resume takes the pause out.
    double GetElapsedMs();
    // A pause lasts from Pause to Resume. Pause while paused and Resume while
    // not paused change nothing.
    void Pause();
    void Resume();

    bool IsPaused() const { return m_bPaused; }

private:
    double CountsToMs(int64_t counts) const;

    int64_t m_nFrequency = 0;
    int64_t m_nStartCount = 0;
    int64_t m_nCurrentCount = 0;
    int64_t m_nPauseStartCount = 0;
    // The system time fallback, in milliseconds.
    int64_t m_nStartTime = 0;
    int64_t m_nCurrentTime = 0;
    int64_t m_nPauseStartTime = 0;
    bool m_bHasCounter = false;
    bool m_bFrequencyQueried = false;
    bool m_bStarted = false;
    bool m_bPaused = false;
    double m_dPausedTotal = 0.0;
};
