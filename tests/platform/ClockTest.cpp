/*
 * Checks the clock interface two ways: the system clock from Clock::Get() gives a count that never
 * goes down, at least a million counts per second, and the wall time. A Clock::Scoped swaps a
 * ManualClock in for its lifetime, and that clock's count moves only when the test advances it.
 */
#include "platform/Clock.h"
#include "platform/ManualClock.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(Clock, SystemClockIsMonotonicWithAHighFrequency)
{
    Clock& clock = Clock::Get();
    EXPECT_GE(clock.Frequency(), 1'000'000);
    int64_t last = clock.Count();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = clock.Count();
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST(Clock, ManualClockMovesOnlyWhenAdvanced)
{
    ManualClock manual(10'000, 500);
    {
        Clock::Scoped use(manual);
        Clock& clock = Clock::Get();
        EXPECT_EQ(&clock, &manual);
        EXPECT_EQ(clock.Frequency(), 10'000);
        EXPECT_EQ(clock.Count(), 500);
        EXPECT_EQ(clock.Count(), 500);
        manual.Advance(250);
        EXPECT_EQ(clock.Count(), 750);
        // 12.5 ms at 10 000 counts per second is 12.5 * 10 000 / 1000 = 125 counts, so 750 becomes
        // 875.
        manual.AdvanceMs(12.5);  // 125 counts at 10 kHz
        EXPECT_EQ(clock.Count(), 875);
        manual.Advance(-100);  // never backwards
        EXPECT_EQ(clock.Count(), 875);
        // 375 counts since the start, at 10 000 per second, are 375 * 1000 / 10 000 = 37.5 ms.
        EXPECT_DOUBLE_EQ(double(clock.Count() - 500) * 1000.0 / double(clock.Frequency()), 37.5);
    }
    EXPECT_NE(&Clock::Get(), &manual);
    EXPECT_EQ(manual.SystemTimeMs(), 37);  // 37.5 ms since it was made

    // With frequency 0, AdvanceMs moves only the system time and Advance moves only the count, so
    // 10 ms forward and a refused 3 ms back leave 10 ms.
    ManualClock noCounter(0);
    EXPECT_EQ(noCounter.Frequency(), 0);
    noCounter.AdvanceMs(10);
    EXPECT_EQ(noCounter.Count(), 0);
    noCounter.Advance(5000);  // counts of no known length leave the system time
    noCounter.AdvanceMs(-3);
    EXPECT_EQ(noCounter.Count(), 5000);
    EXPECT_EQ(noCounter.SystemTimeMs(), 10);
}

TEST(Clock, SystemTimeIsTheWallClock)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const int64_t now = Clock::Get().SystemTimeMs();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentMSecsSinceEpoch());
}
