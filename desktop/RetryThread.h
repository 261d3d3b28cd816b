#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Makes an attempt again and again, one pause apart, on a thread of its own, until one succeeds
// or the object goes. The object's end waits for an attempt under way, never for a pause, and no
// attempt starts after it: what an attempt uses need only outlive the object.
class RetryThread {
public:
    // True once it has succeeded.
    using Attempt = std::function<bool()>;

    // The first attempt comes one pause after the start. Throws std::system_error when no thread
    // can be started.
    RetryThread(Attempt attempt, std::chrono::milliseconds pause);
    ~RetryThread();

    RetryThread(const RetryThread&) = delete;
    RetryThread& operator=(const RetryThread&) = delete;

private:
    void Run();

    Attempt m_attempt;
    std::chrono::milliseconds m_pause;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    bool m_stopping = false;
    // Last: it starts once the members above are ready.
    std::thread m_thread;
};
