/*
 * Set raises a flag under the mutex and wakes one waiter; each Wait sleeps until the flag is up,
 * then lowers it before returning.
 */
#include "platform/AutoResetEvent.h"

void AutoResetEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_bSignalled = true;
    }
    // Notifying after the lock is released lets the woken thread take the mutex at once.
    m_signal.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSignalled = false;
}

void AutoResetEvent::Wait()
{
    std::unique_lock lock(m_mutex);
    m_signal.wait(lock, [this] { return m_bSignalled; });
    m_bSignalled = false;
}

bool AutoResetEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_signal.wait_for(lock, timeout, [this] { return m_bSignalled; }))
        return false;
    m_bSignalled = false;
    return true;
}
