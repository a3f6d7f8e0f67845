#pragma once
// An event that wakes one waiting thread and then resets itself: Set marks it
// signalled, and the first Wait to see it takes the signal away again. Several
// Sets before a Wait count as one. A sound buffer signals one at each of its
// notification positions; the thread that refills the buffer waits on it.

#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();

    // Waits without a time-out until the event is signalled, and resets it.
    void Wait();
    // Answers true when the event was signalled within the time (and resets
    // it), false when the time ran out first.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_bSignalled = false;
};
