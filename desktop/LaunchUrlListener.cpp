#include "LaunchUrlListener.h"

#include "LaunchMessage.h"

#include <wx/log.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using Clock = UnixSocket::Clock;

// A peer that reads no answer must not hold the listener: the answer is a few bytes into an
// empty socket buffer, sent without waiting.
void Answer(int connection, const std::string& answer)
{
    const std::string line = answer + '\n';
    ::send(connection, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// A later start that gave up waiting has closed its end: its link must not start a run that
// nobody was told of.
bool HasHungUp(int connection)
{
    pollfd watched{connection, POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool IsOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::string TooLongReason()
{
    return "Link refused: it is longer than " + std::to_string(LaunchMessage::MAX_LINE_BYTES - 1) + " bytes.";
}

// An answer given once its wait is over, to the peer that asked.
struct DeferredAnswer {
    UniqueFd connection;
    std::function<std::string()> wait;

    void Give() { Answer(connection.get(), wait()); }
};

}  // namespace

LaunchUrlListener::LaunchUrlListener(UniqueFd socket, LinkHandler handler)
    : m_socket(std::move(socket)), m_stop(::eventfd(0, EFD_CLOEXEC)), m_handler(std::move(handler))
{
    m_thread = std::thread([this] { Run(); });
}

LaunchUrlListener::~LaunchUrlListener()
{
    const std::uint64_t one = 1;
    if (::write(m_stop.get(), &one, sizeof one) != sizeof one) {
        // Without the wake-up the thread would wait for the next peer: close the socket instead.
        ::shutdown(m_socket.get(), SHUT_RDWR);
    }
    m_thread.join();
    // Each ends within MAX_ANSWER_DELAY.
    m_deferredAnswers.clear();
}

void LaunchUrlListener::Run()
{
    std::vector<pollfd> watched;
    for (;;) {
        Clock::time_point now = Clock::now();
        m_refusals.LogIfEnded(now);

        // A negative descriptor is left out of the poll.
        const int acceptable = now >= m_acceptPausedUntil ? m_socket.get() : -1;
        watched.assign({{m_stop.get(), POLLIN, 0}, {acceptable, POLLIN, 0}});
        for (const Peer& peer : m_peers) {
            watched.push_back({peer.connection.get(), POLLIN, 0});
        }
        const int ready = ::poll(watched.data(), watched.size(), PollTimeoutMs(now));
        if (ready < 0 && errno != EINTR) {
            wxLogWarning("Stopped listening for links: %s", std::strerror(errno));
            return;
        }
        if (ready > 0 && watched[0].revents != 0) {
            return;
        }
        now = Clock::now();
        // Peers first, then their deadlines: a peer whose line has come is answered, not cut
        // off, and is not pushed out by a new one.
        if (ready > 0) {
            auto peer = m_peers.begin();
            for (std::size_t at = 2; at < watched.size(); ++at) {
                const bool readable = watched[at].revents != 0;
                peer = readable && !ReadFrom(*peer, now) ? m_peers.erase(peer) : std::next(peer);
            }
        }
        DropExpiredPeers(now);
        if (ready > 0 && watched[1].revents != 0) {
            AcceptPeer(now);
        }
    }
}

void LaunchUrlListener::AcceptPeer(Clock::time_point now)
{
    UniqueFd connection(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection) {
        if (IsOutOfDescriptors(errno)) {
            m_acceptPausedUntil = now + ACCEPT_PAUSE;
            if (!std::exchange(m_descriptorsRanOut, true)) {
                wxLogWarning("%s", "Links from later starts must wait: the client has no file descriptor left.");
            }
        }
        return;
    }
    m_descriptorsRanOut = false;
    // The directory keeps other users out; the peer's credentials are checked all the same,
    // before a byte of theirs is read, and they get no answer.
    uid_t uid = 0;
    if (!UnixSocket::PeerUid(connection.get(), uid)) {
        m_refusals.Add("Link refused: the sender's user cannot be told.", now);
        return;
    }
    if (uid != ::getuid()) {
        m_refusals.Add("Link refused: it came from another user (uid " + std::to_string(uid) + ").", now);
        return;
    }
    if (m_peers.size() == MAX_PEERS) {
        // It sent nothing yet: it may try again.
        Refuse(m_peers.front(), "Link refused: too many senders at once; the one waited for longest was cut off.",
               LaunchMessage::BUSY, now);
        m_peers.pop_front();
    }
    m_peers.push_back({std::move(connection), LaunchMessageReader(), now + READ_TIMEOUT});
}

bool LaunchUrlListener::ReadFrom(Peer& peer, Clock::time_point now)
{
    char buffer[1024];
    while (peer.reader.GetState() == LaunchMessageReader::State::Reading) {
        const ssize_t count = ::recv(peer.connection.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (count <= 0) {
            // Gone before its line was complete: nobody is left to answer.
            return false;
        }
        peer.reader.Feed(buffer, static_cast<std::size_t>(count));
    }
    switch (peer.reader.GetState()) {
    case LaunchMessageReader::State::Complete:
        if (HasHungUp(peer.connection.get())) {
            m_refusals.Add("Link not started: its sender had stopped waiting for the answer.", now);
        } else {
            AnswerLink(peer);
        }
        break;
    case LaunchMessageReader::State::TooLong:
        Refuse(peer, TooLongReason(), LaunchMessage::REJECTED, now);
        break;
    case LaunchMessageReader::State::Malformed:
        Refuse(peer, "Link refused: it is not one line of text.", LaunchMessage::REJECTED, now);
        break;
    case LaunchMessageReader::State::Reading:
        break;
    }
    return false;
}

void LaunchUrlListener::AnswerLink(Peer& peer)
{
    LinkAnswer answer = m_handler(peer.reader.Line());
    if (!answer.later) {
        Answer(peer.connection.get(), answer.line);
        return;
    }
    // Shared: the answer must be given even when no thread can be had to wait for it.
    auto deferred =
        std::make_shared<DeferredAnswer>(DeferredAnswer{std::move(peer.connection), std::move(answer.later)});
    ReapAnswered();
    try {
        m_deferredAnswers.push_back(std::async(std::launch::async, [deferred] { deferred->Give(); }));
    } catch (const std::system_error&) {
        deferred->Give();
    }
}

void LaunchUrlListener::DropExpiredPeers(Clock::time_point now)
{
    while (!m_peers.empty() && m_peers.front().deadline <= now) {
        Refuse(m_peers.front(),
               "Link refused: no complete link arrived within " + std::to_string(READ_TIMEOUT.count()) + " seconds.",
               LaunchMessage::REJECTED, now);
        m_peers.pop_front();
    }
}

void LaunchUrlListener::Refuse(Peer& peer, const std::string& reason, const char* answer, Clock::time_point now)
{
    m_refusals.Add(reason, now);
    Answer(peer.connection.get(), answer);
}

int LaunchUrlListener::PollTimeoutMs(Clock::time_point now) const
{
    std::optional<Clock::time_point> wake = m_refusals.EndsAt();
    const auto earliest = [&wake](Clock::time_point at) { wake = wake ? std::min(*wake, at) : at; };
    if (!m_peers.empty()) {
        earliest(m_peers.front().deadline);
    }
    if (now < m_acceptPausedUntil) {
        earliest(m_acceptPausedUntil);
    }
    if (!wake) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

void LaunchUrlListener::ReapAnswered()
{
    m_deferredAnswers.remove_if([](const std::future<void>& answered) {
        return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}
