#pragma once

#include "LaunchMessageReader.h"
#include "RefusalBurst.h"
#include "UniqueFd.h"
#include "UnixSocket.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <thread>

// Serves the single-instance socket on a thread of its own, several peers at a time, so that a
// peer that sends nothing delays nobody else: a peer of another user is dropped before anything
// is read from it; a peer of the user's own has READ_TIMEOUT to send one line of at most
// LaunchMessage::MAX_LINE_BYTES, and gets the handler's answer at once.
class LaunchUrlListener {
public:
    // Runs on the listener's thread for each link received and returns the answer line (one of
    // LaunchMessage's answers). It decides at once: it never waits for another thread.
    using LinkHandler = std::function<std::string(const std::string& link)>;

    static constexpr std::chrono::seconds READ_TIMEOUT{2};
    // Peers served at once; a further peer takes the place of the one waited for longest.
    static constexpr std::size_t MAX_PEERS = 16;
    // Refused peers are logged once this long has passed without another refusal: longer than
    // READ_TIMEOUT, so that peers cut off when their time is up belong to the burst that brought
    // them.
    static constexpr std::chrono::seconds QUIET_AFTER_REFUSALS{5};

    // Takes a listening socket and starts serving it.
    LaunchUrlListener(UniqueFd socket, LinkHandler handler);
    // Stops serving and joins the thread; peers still reading are dropped unanswered.
    ~LaunchUrlListener();

    LaunchUrlListener(const LaunchUrlListener&) = delete;
    LaunchUrlListener& operator=(const LaunchUrlListener&) = delete;

private:
    struct Peer {
        UniqueFd connection;
        LaunchMessageReader reader;
        UnixSocket::Clock::time_point deadline;
    };

    void Run();
    void AcceptPeer(UnixSocket::Clock::time_point now);
    // False once the peer is done with: answered, refused or gone.
    bool ReadFrom(Peer& peer, UnixSocket::Clock::time_point now);
    void DropExpiredPeers(UnixSocket::Clock::time_point now);
    void Refuse(Peer& peer, const std::string& reason, UnixSocket::Clock::time_point now);
    int PollTimeoutMs(UnixSocket::Clock::time_point now) const;

    UniqueFd m_socket;
    UniqueFd m_stop;
    LinkHandler m_handler;
    // Oldest first.
    std::list<Peer> m_peers;
    RefusalBurst m_refusals{QUIET_AFTER_REFUSALS};
    std::thread m_thread;
};
