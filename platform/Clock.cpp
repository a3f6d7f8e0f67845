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
Clock* g_clock = nullptr;

}  // namespace

Clock& Clock::Get()
{
    return g_clock ? *g_clock : g_steady;
}

void Clock::Set(Clock* clock)
{
    g_clock = clock;
}

Clock::Scoped::Scoped(Clock& clock) : m_previous(g_clock)
{
    g_clock = &clock;
}

Clock::Scoped::~Scoped()
{
    g_clock = m_previous;
}
