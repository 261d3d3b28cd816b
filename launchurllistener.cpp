/*
 * Serves links sent over the single-instance socket on a thread of its own. Run accepts
 * connections one at a time; Serve checks the peer's user and reads one line within READ_TIMEOUT;
 * AwaitVerdict passes the line to the handler and waits up to VERDICT_TIMEOUT for its answer,
 * which goes back to the sender as one line. The eventfd m_stop wakes the thread's waits when the
 * destructor runs. m_mutex guards m_stopping and m_pending, which the thread and the destructor
 * share.
 */
#include "launchurllistener.h"

#include "launchmessage.h"

#include <wx/log.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

void Answer(int connection, bool taken)
{
    // The newline ends the answer, so the sender reads it as one line.
    UnixSocket::SendAll(connection, std::string(taken ? LaunchMessage::TAKEN : LaunchMessage::REFUSED) + '\n');
}

}  // namespace

LaunchUrlListener::LaunchUrlListener(UniqueFd socket, LinkHandler handler)
    : m_socket(std::move(socket)), m_stop(::eventfd(0, EFD_CLOEXEC)), m_handler(std::move(handler))
{
    // The thread starts in the body, after every member it uses has been built.
    m_thread = std::thread([this] { Run(); });
}

LaunchUrlListener::~LaunchUrlListener()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the same lock AwaitVerdict takes before storing m_pending, so a link read
        // after this point is refused rather than left with a verdict nobody abandons.
        m_stopping = true;
        if (m_pending) {
            m_pending->Abandon();
        }
    }
    // Writing to an eventfd adds 1 to its counter, which makes it readable and wakes the waits in
    // Run and ReadLine that watch m_stop.
    const std::uint64_t one = 1;
    if (::write(m_stop.get(), &one, sizeof one) != sizeof one) {
        // Without the wake-up the thread would wait for the next peer: close the socket instead.
        ::shutdown(m_socket.get(), SHUT_RDWR);
    }
    // Joined only after the wake-up, or the thread could stay blocked in its wait.
    m_thread.join();
}

void LaunchUrlListener::Run()
{
    const auto never = UnixSocket::Clock::time_point::max();
    for (;;) {
        if (UnixSocket::WaitReadable(m_socket.get(), m_stop.get(), never) != UnixSocket::Wait::Ready) {
            return;
        }
        const UniqueFd connection(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection) {
            Serve(connection.get());
        } else if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
            // EINTR, ECONNABORTED and EAGAIN only skip that one peer; any other accept failure
            // ends the thread.
            wxLogWarning("Stopped listening for links: %s", std::strerror(errno));
            return;
        }
    }
}

void LaunchUrlListener::Serve(int connection)
{
    // The directory keeps other users out; the peer's credentials are checked all the same,
    // before a byte of theirs is read.
    uid_t peer = 0;
    if (!UnixSocket::PeerUid(connection, peer)) {
        wxLogWarning("%s", "Link refused: the sender's user cannot be told.");
        return;
    }
    if (peer != ::getuid()) {
        wxLogWarning("Link refused: it came from another user (uid %lu).", static_cast<unsigned long>(peer));
        return;
    }
    LaunchMessageReader reader;
    const auto deadline = UnixSocket::Clock::now() + READ_TIMEOUT;
    const UnixSocket::Wait wait = UnixSocket::ReadLine(connection, m_stop.get(), deadline, reader);
    switch (reader.GetState()) {
    case LaunchMessageReader::State::Complete:
        Answer(connection, AwaitVerdict(reader.Line()));
        return;
    case LaunchMessageReader::State::TooLong:
        // The limit shown is MAX_LINE_BYTES - 1, because a kept line must stay below the cap.
        wxLogWarning("Link refused: it is longer than %lu bytes.",
                     static_cast<unsigned long>(LaunchMessage::MAX_LINE_BYTES - 1));
        break;
    case LaunchMessageReader::State::Malformed:
        wxLogWarning("%s", "Link refused: it is not one line of text.");
        break;
    case LaunchMessageReader::State::Reading:
        // Stopped means the listener is closing, so the peer gets no answer and nothing is logged.
        if (wait == UnixSocket::Wait::Stopped) {
            return;
        }
        wxLogWarning("Link refused: no complete link arrived within %ld seconds.",
                     static_cast<long>(READ_TIMEOUT.count()));
        break;
    }
    Answer(connection, false);
}

bool LaunchUrlListener::AwaitVerdict(const std::string& link)
{
    auto verdict = std::make_shared<LinkVerdict>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        m_pending = verdict;
    }
    // Called outside the lock, so a slow handler does not hold up the destructor while it abandons
    // the verdict.
    m_handler(link, verdict);
    const bool taken = verdict->Await(UnixSocket::Clock::now() + VERDICT_TIMEOUT);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared under the lock, so the destructor never abandons a verdict that has already
    // finished.
    m_pending.reset();
    return taken;
}
