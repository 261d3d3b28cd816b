#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Whether the running client took one link from a later start. The socket's thread waits for
// the answer while the GUI thread gives it; a link whose wait has ended is never delivered
// afterwards, so the later start's exit status always tells the truth.
class LinkVerdict
{
public:
    // GUI thread: runs deliver, which returns whether the link was taken, unless the wait has
    // already ended.
    void Decide(const std::function<bool()>& deliver);

    // Socket thread: the decision, or false when none came by the deadline or the wait was
    // abandoned.
    bool Await(std::chrono::steady_clock::time_point deadline);

    // Ends the wait at once (the client is shutting down).
    void Abandon();

private:
    enum class State { Pending, Taken, Refused, Abandoned };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Pending;
};
