#include "SingleInstance.h"

#include "LaunchMessage.h"
#include "LaunchMessageReader.h"
#include "RuntimeDirectory.h"
#include "UnixSocket.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// The running client may still be starting up: it listens once its window exists.
constexpr int CONNECT_ATTEMPTS = 50;
constexpr std::chrono::milliseconds CONNECT_PAUSE{100};
// The running client reads for at most READ_TIMEOUT and answers at once.
constexpr std::chrono::seconds ANSWER_TIMEOUT = LaunchUrlListener::READ_TIMEOUT + std::chrono::seconds(3);

UniqueFd ConnectWhenListening(const std::string& path)
{
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        UniqueFd connection = UnixSocket::Connect(path);
        if (connection || (errno != ENOENT && errno != ECONNREFUSED)) {
            return connection;
        }
        std::this_thread::sleep_for(CONNECT_PAUSE);
    }
    return UniqueFd();
}

}  // namespace

SingleInstance::SingleInstance(std::string directory) : m_directory(std::move(directory))
{
    if (m_directory.empty()) {
        return;
    }
    m_lock.reset(::open(RuntimeDirectory::LockPath(m_directory).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR));
    // The lock is the kernel's: it goes with the process, so a client that died leaves none.
    if (m_lock && ::flock(m_lock.get(), LOCK_EX | LOCK_NB) != 0) {
        m_anotherRunning = errno == EWOULDBLOCK;
        m_lock.reset();
    }
}

SingleInstance::~SingleInstance()
{
    if (m_listener) {
        m_listener.reset();
        ::unlink(RuntimeDirectory::SocketPath(m_directory).c_str());
    }
}

SingleInstance::Handover SingleInstance::HandOver(const std::string& link, std::string& error) const
{
    std::string frame;
    if (!LaunchMessage::Frame(link, frame)) {
        error =
            "the link is not one line of at most " + std::to_string(LaunchMessage::MAX_LINE_BYTES - 1) + " characters";
        return Handover::Rejected;
    }
    const std::string path = RuntimeDirectory::SocketPath(m_directory);
    if (path.empty()) {
        error = "the path of the running client's socket in " + m_directory + " is too long";
        return Handover::NoAnswer;
    }
    const UniqueFd connection = ConnectWhenListening(path);
    if (!connection) {
        error = "no answer on " + path;
        return Handover::NoAnswer;
    }
    // The link carries the user's credentials: it goes to a client of the same user only.
    uid_t peer = 0;
    if (!UnixSocket::PeerUid(connection.get(), peer) || peer != ::getuid()) {
        error = "the client listening on " + path + " belongs to another user";
        return Handover::Refused;
    }
    LaunchMessageReader answer(LaunchMessage::MAX_ANSWER_BYTES);
    if (!UnixSocket::SendAll(connection.get(), frame) ||
        UnixSocket::ReadLine(connection.get(), -1, UnixSocket::Clock::now() + ANSWER_TIMEOUT, answer) !=
            UnixSocket::Wait::Ready ||
        answer.GetState() != LaunchMessageReader::State::Complete) {
        error = "no answer from the running client";
        return Handover::NoAnswer;
    }
    if (answer.Line() == LaunchMessage::TAKEN) {
        return Handover::Taken;
    }
    if (answer.Line() == LaunchMessage::BUSY) {
        error = "a signing run is in progress in the running client";
        return Handover::Busy;
    }
    if (answer.Line() == LaunchMessage::REJECTED) {
        error = "the running client does not start this link";
        return Handover::Rejected;
    }
    if (answer.Line() == LaunchMessage::REFUSED) {
        error = "the running client is closing";
        return Handover::Refused;
    }
    error = "the running client gave an answer this start does not know";
    return Handover::NoAnswer;
}

SingleInstance::Listening SingleInstance::ListenForLaunchUrls(LaunchUrlListener::LinkHandler handler)
{
    if (!m_lock) {
        wxLogWarning("%s", "No private runtime directory: links opened later start a separate client.");
        return Listening::NoDirectory;
    }
    const std::string path = RuntimeDirectory::SocketPath(m_directory);
    if (path.empty()) {
        // A shorter place elsewhere would be a shared one: links opened later find no client.
        wxLogWarning("Cannot listen for links: the path of the socket in %s is too long.",
                     wxString::FromUTF8(m_directory));
        return Listening::PathTooLong;
    }
    UniqueFd socket = UnixSocket::Listen(path);
    if (!socket) {
        wxLogWarning("Cannot listen for links on %s: %s", wxString::FromUTF8(path), std::strerror(errno));
        return Listening::Failed;
    }
    m_listener = std::make_unique<LaunchUrlListener>(std::move(socket), std::move(handler));
    return Listening::Started;
}
