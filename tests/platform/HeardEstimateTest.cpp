// What a listener has heard of a stream: from the last mark on at the
// stream's rate, in whole frames, never back and never past what the device
// was given.

#include "platform/HeardEstimate.h"

#include <gtest/gtest.h>

#include <optional>

TEST(HeardEstimate, MovesOnFromTheLastMarkInWholeFramesNeverBackNorPastWhatWasGiven)
{
    // 16-bit stereo at 8000 frames a second: 32000 bytes a second, frames of 4.
    HeardEstimate heard(32000, 4);
    using namespace std::chrono_literals;
    const HeardEstimate::Clock::time_point t0{};
    EXPECT_FALSE(heard.Known());
    EXPECT_EQ(heard.At(t0 + 1s, 100000), 0u);  // nothing heard before the first mark

    const struct {
        std::optional<int64_t> mark;  // marked at the step's time
        std::chrono::milliseconds markAt, now;
        uint64_t given, expected;
    } steps[] = {
        {-6400, 0ms, 0ms, 100000, 0},           // a device buffer still to come
        {std::nullopt, 0ms, 100ms, 100000, 0},  // just played out
        {std::nullopt, 0ms, 250ms, 100000, 1600},
        {1003, 300ms, 300ms, 100000, 1600},     // a mark behind the last answer: never back
        {1003, 300ms, 400ms, 100000, 4200},     // 1003 + 3200, in whole frames
        {std::nullopt, 0ms, 10000ms, 50000, 50000},  // no further than what the device was given
        {std::nullopt, 0ms, 10000ms, 40000, 50000},  // nor back when less is counted as given
        {std::nullopt, 0ms, 10000ms, 400000, 311400},  // 1003 + 9.7 s of sound
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now.count());
        if (step.mark)
            heard.Mark(*step.mark, t0 + step.markAt);
        EXPECT_TRUE(heard.Known());
        EXPECT_EQ(heard.At(t0 + step.now, step.given), step.expected);
    }
}
