#include "SingleInstance.h"

#include "DataDirectory.h"
#include "LaunchMessage.h"
#include "LaunchMessageReader.h"
#include "RuntimeDirectory.h"
#include "UnixSocket.h"

#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using Clock = UnixSocket::Clock;

// Between looks at the lock while the running client starts or ends.
constexpr std::chrono::milliseconds PAUSE{50};

}  // namespace

SingleInstance::SingleInstance(const DataDirectory& dataDirectory)
    : m_dataDirectory(dataDirectory.Path()), m_lock(dataDirectory)
{
}

SingleInstance::~SingleInstance()
{
    // Nothing is written into the lock once the client ends.
    m_recordRetry.reset();
    if (m_listener) {
        m_listener.reset();
        // Removed before the lock goes with the process: the next client binds the name anew.
        ::unlinkat(m_socketDirectory.get(), m_socketName.c_str(), 0);
    }
}

SingleInstance::Claim SingleInstance::ClaimOrHandOver(const std::string& link, std::string& error)
{
    std::string frame;
    const bool framed = LaunchMessage::Frame(link, frame);
    Clock::time_point findBy = Clock::now() + FIND_TIMEOUT;
    // The client that is closing, and until when this start waits for it to end.
    std::optional<InstanceLock::Holder> closing;
    Clock::time_point closingBy;
    for (;; std::this_thread::sleep_for(PAUSE)) {
        if (m_lock.TryTake()) {
            return closing ? Claim::ClientAfterClosing : Claim::Client;
        }
        if (!m_lock.IsUsable()) {
            error = m_lock.Problem();
            return Claim::NoLock;
        }
        if (link.empty()) {
            return Claim::AlreadyRunning;
        }
        if (!framed) {
            error = "the link is not one line of at most " + std::to_string(LaunchMessage::MAX_LINE_BYTES - 1) +
                    " characters";
            return Claim::Rejected;
        }
        const std::optional<InstanceLock::Holder> holder = m_lock.ReadHolder();
        const Clock::time_point now = Clock::now();
        if (closing && holder == closing) {
            if (now >= closingBy) {
                return StillRunning(*closing, error);
            }
            continue;
        }
        if (closing) {
            // Another start has taken the closing client's place: the link goes to that one.
            closing.reset();
            findBy = now + FIND_TIMEOUT;
        }
        if (holder && holder->socketPath.empty()) {
            error = "it has no socket";
            return Claim::Unreachable;
        }
        // Without a record the holder is starting, or ending and about to let go of the lock.
        switch (holder ? HandOver(holder->socketPath, frame, error) : Answer::NotReached) {
        case Answer::Taken:
            return Claim::Taken;
        case Answer::Busy:
            return Claim::Busy;
        case Answer::Withdrawn:
            return Claim::Withdrawn;
        case Answer::Rejected:
            return Claim::Rejected;
        case Answer::None:
            return Claim::NoAnswer;
        case Answer::Closing:
            // Its lock goes with it: then this start is the client, and runs the link.
            closing = holder;
            closingBy = now + CLOSING_TIMEOUT;
            continue;
        case Answer::NotReached:
            break;
        }
        if (now >= findBy) {
            error = holder ? "no answer on " + holder->socketPath : "the running client did not say where it listens";
            return Claim::NoAnswer;
        }
    }
}

SingleInstance::Claim SingleInstance::StillRunning(const InstanceLock::Holder& holder, std::string& error)
{
    // Someone removed the socket of a client that runs on: it is no closing client, and no link
    // reaches it until it has ended.
    struct stat status {};
    if (::lstat(holder.socketPath.c_str(), &status) != 0 && errno == ENOENT) {
        error = "its socket " + holder.socketPath + " is gone";
        return Claim::Unreachable;
    }
    error =
        "the running client is closing and did not end within " + std::to_string(CLOSING_TIMEOUT.count()) + " seconds";
    return Claim::ClosingDidNotEnd;
}

SingleInstance::Answer SingleInstance::HandOver(const std::string& socketPath, const std::string& frame,
                                                std::string& error) const
{
    const UniqueFd connection = UnixSocket::Connect(socketPath);
    if (!connection) {
        // The holder, whose record is still in the lock, has stopped listening: it is closing.
        // A full queue is no such sign.
        return errno == ENOENT || errno == ECONNREFUSED ? Answer::Closing : Answer::NotReached;
    }
    // The link carries the user's credentials: it goes to a client of the same user only.
    uid_t peer = 0;
    if (!UnixSocket::PeerUid(connection.get(), peer) || peer != ::getuid()) {
        error = "the client listening there belongs to another user";
        return Answer::None;
    }
    const auto noAnswer = [&error] {
        error = "no answer from the running client";
        return Answer::None;
    };
    const Clock::time_point answerBy = Clock::now() + ANSWER_TIMEOUT;
    if (!UnixSocket::SendAll(connection.get(), frame, answerBy)) {
        // Dropped as the listener stopped, before it read the link.
        return UnixSocket::IsClosedByPeer(errno) ? Answer::Closing : noAnswer();
    }
    LaunchMessageReader answer(LaunchMessage::MAX_ANSWER_BYTES);
    const UnixSocket::Wait waited = UnixSocket::ReadLine(connection.get(), -1, answerBy, answer);
    if (waited == UnixSocket::Wait::Closed) {
        // Read but never answered: the listener stopped with the link unanswered.
        return Answer::Closing;
    }
    if (waited != UnixSocket::Wait::Ready || answer.GetState() != LaunchMessageReader::State::Complete) {
        return noAnswer();
    }
    if (answer.Line() == LaunchMessage::TAKEN) {
        return Answer::Taken;
    }
    if (answer.Line() == LaunchMessage::BUSY) {
        error = "a signing run is in progress in the running client";
        return Answer::Busy;
    }
    if (answer.Line() == LaunchMessage::WITHDRAWN) {
        error = "the running client's window did not take the link in time";
        return Answer::Withdrawn;
    }
    if (answer.Line() == LaunchMessage::REJECTED) {
        error = "the running client does not start this link";
        return Answer::Rejected;
    }
    if (answer.Line() == LaunchMessage::REFUSED) {
        return Answer::Closing;
    }
    error = "the running client gave an answer this start does not know";
    return Answer::None;
}

SingleInstance::Listening SingleInstance::ListenForLaunchUrls(const std::string& socketDirectory,
                                                              LaunchUrlListener::LinkHandler handler)
{
    if (socketDirectory.empty()) {
        return NotListening(Listening::NoDirectory, "there is no private directory for its socket");
    }
    const std::string path = RuntimeDirectory::SocketPath(socketDirectory, m_dataDirectory);
    if (path.empty()) {
        // A shorter place elsewhere would be a shared one: links opened later find no client.
        return NotListening(Listening::PathTooLong, wxString::Format("the path of the socket in %s is too long",
                                                                     wxString::FromUTF8(socketDirectory)));
    }
    // Bound, and removed at the end, through the directory as it is checked now.
    UniqueFd directory = RuntimeDirectory::OpenPrivate(socketDirectory);
    const std::string name = path.substr(socketDirectory.size() + 1);
    UniqueFd socket = directory ? UnixSocket::Listen(directory.get(), name) : UniqueFd();
    if (!socket) {
        return NotListening(Listening::Failed, wxString::Format("%s on %s", std::strerror(errno), path));
    }
    m_listener = std::make_unique<LaunchUrlListener>(std::move(socket), std::move(handler));
    m_socketDirectory = std::move(directory);
    m_socketName = name;
    m_socketPath = path;
    Record(path, "where links reach this client");
    return Listening::Started;
}

SingleInstance::Listening SingleInstance::NotListening(Listening why, const wxString& reason)
{
    wxLogWarning("Cannot listen for links: %s.", reason);
    // Later starts learn at once that their links cannot reach this client, and start none of their own.
    Record(std::string(), "that links cannot reach this client");
    return why;
}

void SingleInstance::Record(const std::string& socketPath, const char* what)
{
    // A record still being tried gives way to this one.
    m_recordRetry.reset();
    if (m_lock.Publish(socketPath)) {
        return;
    }
    // Until it is written, later starts find no record, and give up on this client.
    wxLogWarning("Cannot record %s: %s. Trying again until it can.", what, std::strerror(errno));
    try {
        m_recordRetry = std::make_unique<RetryThread>(
            [this, socketPath, what] {
                if (!m_lock.Publish(socketPath)) {
                    return false;
                }
                wxLogMessage("Recorded %s: the lock file could be written again.", what);
                return true;
            },
            RECORD_RETRY_PAUSE);
    } catch (const std::system_error& failure) {
        wxLogWarning("Cannot try again to record %s: %s", what, failure.what());
    }
}
