#pragma once

#include "linkverdict.h"
#include "unixsocket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Serves the single-instance socket on a thread of its own, one peer at a time: a peer of
// another user is dropped before anything is read from it; a peer of the user's own has
// READ_TIMEOUT to send one line of at most LaunchMessage::MAX_LINE_BYTES, and gets the answer.
class LaunchUrlListener
{
public:
    // Runs on the listener's thread for each link received. It must have verdict decided on
    // some thread; the peer waits for the decision up to VERDICT_TIMEOUT.
    using LinkHandler = std::function<void(const std::string& link, const std::shared_ptr<LinkVerdict>& verdict)>;

    static constexpr std::chrono::seconds READ_TIMEOUT{2};
    static constexpr std::chrono::seconds VERDICT_TIMEOUT{10};

    // Takes a listening socket and starts serving it.
    LaunchUrlListener(UniqueFd socket, LinkHandler handler);
    // Stops serving: a pending verdict is abandoned, the thread is joined.
    ~LaunchUrlListener();

    LaunchUrlListener(const LaunchUrlListener&) = delete;
    LaunchUrlListener& operator=(const LaunchUrlListener&) = delete;

private:
    void Run();
    void Serve(int connection);
    bool AwaitVerdict(const std::string& link);

    UniqueFd m_socket;
    UniqueFd m_stop;
    LinkHandler m_handler;
    std::mutex m_mutex;
    std::shared_ptr<LinkVerdict> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};
