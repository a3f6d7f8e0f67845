// The play clock, on a hand-moved clock with and without a high-resolution
// counter (the second falls back on the system time).

#include "playback/StopWatch.h"

#include "platform/ManualClock.h"

#include <gtest/gtest.h>

namespace {

class StopWatchTest : public ::testing::TestWithParam<int64_t> {
protected:
    ManualClock m_clock{GetParam(), 123456};
    Clock::Scoped m_use{m_clock};
    CStopWatch m_watch;
};

TEST_P(StopWatchTest, PausedTimeIsTakenOutOnResume)
{
    m_watch.Restart();
    m_clock.AdvanceMs(500);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 500.0);

    m_watch.Pause();
    EXPECT_TRUE(m_watch.IsPaused());
    m_clock.AdvanceMs(2000);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 2500.0);  // the pause counts until Resume
    m_watch.Resume();
    EXPECT_FALSE(m_watch.IsPaused());
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 500.0);

    m_clock.AdvanceMs(250);
    m_watch.Pause();
    m_clock.AdvanceMs(100);
    m_watch.Pause();  // still the first pause
    m_clock.AdvanceMs(100);
    m_watch.Resume();
    m_watch.Resume();  // nothing left to take out
    m_clock.AdvanceMs(50);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 800.0);
}

TEST_P(StopWatchTest, RestartBeginsAgainWithNothingPaused)
{
    // Never started: the first reading starts it.
    m_clock.AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 0.0);
    m_clock.AdvanceMs(40);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 40.0);

    m_watch.Pause();
    m_clock.AdvanceMs(300);
    m_watch.Resume();
    m_watch.Pause();
    m_watch.Restart();
    EXPECT_FALSE(m_watch.IsPaused());
    m_clock.AdvanceMs(70);
    EXPECT_DOUBLE_EQ(m_watch.GetElapsedMs(), 70.0);
}

TEST(StopWatch, KeepsTheCounterFrequencyOfItsFirstStart)
{
    ManualClock fine(1'000'000);
    CStopWatch watch;
    {
        Clock::Scoped use(fine);
        watch.Restart();
    }
    ManualClock coarse(1000, 0);
    Clock::Scoped use(coarse);
    watch.Restart();
    coarse.Advance(20);
    // 20 counts at the frequency first asked for: 0.02 ms, not 20 ms.
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Counter, StopWatchTest, ::testing::Values(int64_t(1'000'000), int64_t(0)),
                         [](const auto& info) { return info.param ? "HighResolution" : "SystemTime"; });

}  // namespace
