#pragma once

#include "LaunchMessageReader.h"
#include "RefusalBurst.h"
#include "UniqueFd.h"
#include "UnixSocket.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <string>
#include <thread>

// Serves the single-instance socket on a thread of its own, several peers at a time, so that a
// peer that sends nothing delays nobody else: a peer of another user is dropped before anything
// is read from it; a peer of the user's own has READ_TIMEOUT to send one line of at most
// LaunchMessage::MAX_LINE_BYTES, and is answered by the handler.
class LaunchUrlListener {
public:
    // The answer to a link: a line given at once, or a function that waits for it on a thread of
    // its own, never longer than MAX_ANSWER_DELAY, so that the listener serves others meanwhile.
    struct LinkAnswer {
        std::string line;
        std::function<std::string()> later;

        static LinkAnswer Now(std::string line) { return {std::move(line), nullptr}; }
        static LinkAnswer Later(std::function<std::string()> wait) { return {std::string(), std::move(wait)}; }
    };
    // Runs on the listener's thread for each link received from a peer that still waits.
    using LinkHandler = std::function<LinkAnswer(const std::string& link)>;

    static constexpr std::chrono::seconds READ_TIMEOUT{2};
    // The longest a deferred answer may take; a later start waits well beyond it.
    static constexpr std::chrono::seconds MAX_ANSWER_DELAY{3};
    // Peers served at once; a further peer takes the place of the one waited for longest.
    static constexpr std::size_t MAX_PEERS = 16;
    // Refused peers are logged once this long has passed without another refusal: longer than
    // READ_TIMEOUT, so that peers cut off when their time is up belong to the burst that brought
    // them. A burst that goes on is logged once a minute.
    static constexpr std::chrono::seconds QUIET_AFTER_REFUSALS{5};
    static constexpr std::chrono::seconds LONGEST_REFUSAL_BURST{60};
    // Without a descriptor to take a peer with, the socket is left alone this long: it stays
    // readable, and polling it again at once would only spin.
    static constexpr std::chrono::milliseconds ACCEPT_PAUSE{100};

    // Takes a listening socket and starts serving it.
    LaunchUrlListener(UniqueFd socket, LinkHandler handler);
    // Stops serving and joins the thread; peers still reading are dropped unanswered, deferred
    // answers are waited for.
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
    void AnswerLink(Peer& peer);
    void DropExpiredPeers(UnixSocket::Clock::time_point now);
    void Refuse(Peer& peer, const std::string& reason, const char* answer, UnixSocket::Clock::time_point now);
    int PollTimeoutMs(UnixSocket::Clock::time_point now) const;
    // Joins the threads of answers already given.
    void ReapAnswered();

    UniqueFd m_socket;
    UniqueFd m_stop;
    LinkHandler m_handler;
    // Oldest first.
    std::list<Peer> m_peers;
    // Answers waited for, each on a thread of its own; those given are joined when the next is
    // added, the rest when the listener stops.
    std::list<std::future<void>> m_deferredAnswers;
    RefusalBurst m_refusals{QUIET_AFTER_REFUSALS, LONGEST_REFUSAL_BURST};
    UnixSocket::Clock::time_point m_acceptPausedUntil;
    bool m_descriptorsRanOut = false;
    std::thread m_thread;
};
