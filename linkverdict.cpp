/*
 * Settles each link once under one mutex: whichever of Decide, a passed deadline in Await or
 * Abandon first leaves Pending fixes the state, and later calls change nothing.
 */
#include "linkverdict.h"

void LinkVerdict::Decide(const std::function<bool()>& deliver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != State::Pending) {
        return;
    }
    // deliver runs while the lock is held, so an Await whose deadline passes meanwhile still gets
    // this result.
    m_state = deliver() ? State::Taken : State::Refused;
    m_changed.notify_all();
}

bool LinkVerdict::Await(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] { return m_state != State::Pending; });
    if (m_state == State::Pending) {
        m_state = State::Abandoned;
    }
    return m_state == State::Taken;
}

void LinkVerdict::Abandon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == State::Pending) {
        m_state = State::Abandoned;
        m_changed.notify_all();
    }
}
