/*
 * Clock::Get answers the process-wide clock when one is set, and otherwise a wrapper over
 * std::chrono::steady_clock.
 */
#include "platform/Clock.h"

#include <QDateTime>

#include <chrono>

namespace {

class SteadyClock : public Clock {
public:
    using Base = std::chrono::steady_clock;
    // Counts per second come from the tick period: a period of 1/1000000000 seconds gives
    // 1000000000.
    int64_t Frequency() const override { return Base::period::den / Base::period::num; }
    int64_t Count() const override { return Base::now().time_since_epoch().count(); }
    int64_t SystemTimeMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

SteadyClock g_steady;

}  // namespace

Clock& Clock::Get()
{
    Clock* set = Current();
    return set ? *set : g_steady;
}
