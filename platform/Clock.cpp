#include "platform/Clock.h"

#include <chrono>

namespace {

class SteadyClock : public Clock {
public:
    using Base = std::chrono::steady_clock;
    int64_t Frequency() const override { return Base::period::den / Base::period::num; }
    int64_t Count() const override { return Base::now().time_since_epoch().count(); }
};

SteadyClock g_steady;

}  // namespace

Clock& Clock::Get()
{
    Clock* set = Current();
    return set ? *set : g_steady;
}
