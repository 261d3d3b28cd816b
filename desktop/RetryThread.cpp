/*
 * Runs the attempt on its own thread, once each pause, until it succeeds. The destructor sets
 * m_stopping under the mutex and wakes the wait, so a pause is cut short.
 */
#include "RetryThread.h"

#include <utility>

RetryThread::RetryThread(Attempt attempt, std::chrono::milliseconds pause)
    : m_attempt(std::move(attempt)), m_pause(pause), m_thread([this] { Run(); })
{
}

RetryThread::~RetryThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wakeUp.notify_one();
    m_thread.join();
}

void RetryThread::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before any wait, so a stop set during an attempt ends the loop
    // without another attempt.
    while (!m_wakeUp.wait_for(lock, m_pause, [this] { return m_stopping; })) {
        // Without the mutex: the attempt may take locks of its own (the log's).
        lock.unlock();
        const bool succeeded = m_attempt();
        lock.lock();
        if (succeeded) {
            return;
        }
    }
}
