/*
 * Wraps Unix stream sockets named by file-system paths. Listen and Connect build their address
 * through MakeAddress, which refuses abstract or truncated names, and return owning UniqueFd
 * values. ReadLine and SendAll retry their calls and wait in WaitFor, a poll loop that can be cut
 * short by a stop descriptor. Every wait recomputes the time left from one fixed deadline, so
 * retries after EINTR or an early wake-up never stretch the caller's bound.
 */
#include "UnixSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    // The address is zeroed first, so every byte past the path is NUL.
    address = {};
    address.sun_family = AF_UNIX;
    if (!UnixSocket::FitsAddress(path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // The copy includes the terminating NUL. FitsAddress already guarantees size < sizeof
    // sun_path, so with a 108-byte sun_path a path of 107 bytes plus its NUL still fits.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd NewSocket(int flags = 0)
{
    // SOCK_CLOEXEC keeps the descriptor out of any program this process later executes.
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

int RemainingMs(UnixSocket::Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - UnixSocket::Clock::now());
    // The remainder is cut down to whole milliseconds and never goes below 0. A 0 makes poll
    // return at once, and the deadline check below then ends the loop.
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Waits until fd has one of the events, stopFd (when not -1) becomes readable, or the deadline
// passes.
UnixSocket::Wait WaitFor(int fd, short events, int stopFd, UnixSocket::Clock::time_point deadline)
{
    for (;;) {
        pollfd watched[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(watched, stopFd >= 0 ? 2 : 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return UnixSocket::Wait::Failed;
        }
        // The stop descriptor is checked first, so when both are ready a stop wins over data.
        if (stopFd >= 0 && watched[1].revents != 0) {
            return UnixSocket::Wait::Stopped;
        }
        if (watched[0].revents != 0) {
            return UnixSocket::Wait::Ready;
        }
        // Poll can return empty with time still left, for example when 0.9 ms remain and are cut
        // to 0. The loop then polls again until the clock has passed the deadline.
        if (UnixSocket::Clock::now() >= deadline) {
            return UnixSocket::Wait::TimedOut;
        }
    }
}

}  // namespace

namespace UnixSocket {

bool FitsAddress(const std::string& path)
{
    // An empty path or one that starts with NUL would name an abstract socket.
    return !path.empty() && path.front() != '\0' && path.find('\0') == std::string::npos &&
           path.size() < sizeof(sockaddr_un::sun_path);
}

UniqueFd Listen(int directory, const std::string& name)
{
    sockaddr_un address;
    // Binding through the /proc/self/fd path puts the socket into the directory that descriptor
    // refers to, even if the directory's path has since been replaced.
    if (!MakeAddress("/proc/self/fd/" + std::to_string(directory) + "/" + name, address)) {
        return UniqueFd();
    }
    UniqueFd socket = NewSocket();
    if (!socket) {
        return socket;
    }
    // A socket left by a client that died; the caller holds the lock, so no client listens on it.
    ::unlinkat(directory, name.c_str(), 0);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0) {
        return UniqueFd();
    }
    return socket;
}

UniqueFd Connect(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        return UniqueFd();
    }
    // A listener that accepts nothing would keep a blocking connect waiting as long as its queue
    // is full, beyond any bound of the caller's.
    UniqueFd socket = NewSocket(SOCK_NONBLOCK);
    if (socket && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return socket;
}

bool PeerUid(int fd, uid_t& uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A short length means the kernel filled in fewer credentials than expected, so the uid cannot
    // be relied on.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return false;
    }
    uid = credentials.uid;
    return true;
}

Wait WaitReadable(int fd, int stopFd, Clock::time_point deadline)
{
    return WaitFor(fd, POLLIN, stopFd, deadline);
}

Wait ReadLine(int fd, int stopFd, Clock::time_point deadline, LaunchMessageReader& reader)
{
    char buffer[1024];
    while (reader.GetState() == LaunchMessageReader::State::Reading) {
        const Wait wait = WaitReadable(fd, stopFd, deadline);
        if (wait != Wait::Ready) {
            return wait;
        }
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Readiness without data is waited on again under the same deadline.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (count == 0 || (count < 0 && IsClosedByPeer(errno))) {
            return Wait::Closed;
        }
        if (count < 0) {
            return Wait::Failed;
        }
        reader.Feed(buffer, static_cast<std::size_t>(count));
    }
    return Wait::Ready;
}

bool IsClosedByPeer(int error)
{
    return error == EPIPE || error == ECONNRESET;
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal. MSG_DONTWAIT sends
        // what fits now, and the rest waits for POLLOUT.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wait wait = WaitFor(fd, POLLOUT, -1, deadline);
            if (wait == Wait::TimedOut) {
                errno = ETIMEDOUT;
            }
            if (wait != Wait::Ready) {
                return false;
            }
            continue;
        }
        // A send that moved 0 bytes would otherwise loop forever, so it counts as a failure.
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace UnixSocket
