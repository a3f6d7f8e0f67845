/*
 * Measures play time in milliseconds from the counter's counts, or from the system time when the
 * counter's frequency is not positive, less the summed time spent paused.
 */
#include "playback/StopWatch.h"

#include "platform/Clock.h"

void CStopWatch::Restart()
{
    Clock& clock = Clock::Get();
    // Only the first call asks for the frequency and decides which clock is used.
    if (!m_bFrequencyQueried) {
        m_nFrequency = clock.Frequency();
        m_bHasCounter = m_nFrequency > 0;
        m_bFrequencyQueried = true;
    }
    if (m_bHasCounter)
        m_nStartCount = clock.Count();
    else
        m_nStartTime = clock.SystemTimeMs();
    // Without a counter too: a new play owes nothing to the pauses of the last.
    m_bPaused = false;
    m_dPausedTotal = 0.0;
    m_bStarted = true;
}

double CStopWatch::GetElapsedMs()
{
    if (!m_bStarted)
        Restart();
    if (m_bHasCounter) {
        m_nCurrentCount = Clock::Get().Count();
        // With a frequency of 10,000,000, 25,000,000 elapsed counts give 2500 ms, before the
        // paused total is taken off.
        return CountsToMs(m_nCurrentCount - m_nStartCount) - m_dPausedTotal;
    }
    m_nCurrentTime = Clock::Get().SystemTimeMs();
    return double(m_nCurrentTime - m_nStartTime) - m_dPausedTotal;
}

void CStopWatch::Pause()
{
    if (m_bPaused)
        return;  // the pause began at the first Pause
    m_bPaused = true;
    if (m_bHasCounter)
        m_nPauseStartCount = Clock::Get().Count();
    else
        m_nPauseStartTime = Clock::Get().SystemTimeMs();
}

void CStopWatch::Resume()
{
    if (!m_bPaused)
        return;  // no pause to take out
    // The pause's whole length joins the total, so later readings leave it out.
    if (m_bHasCounter)
        m_dPausedTotal += CountsToMs(Clock::Get().Count() - m_nPauseStartCount);
    else
        m_dPausedTotal += double(Clock::Get().SystemTimeMs() - m_nPauseStartTime);
    m_bPaused = false;
}

double CStopWatch::CountsToMs(int64_t counts) const
{
    return double(counts) * 1000.0 / double(m_nFrequency);
}
