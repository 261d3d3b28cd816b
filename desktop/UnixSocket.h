#pragma once

#include "LaunchMessageReader.h"
#include "UniqueFd.h"

#include <sys/types.h>

#include <chrono>
#include <string>

// Stream sockets on a path in the file system, the only kind of name the client binds: an
// abstract name has no permissions and a truncated one is someone else's.
namespace UnixSocket {

using Clock = std::chrono::steady_clock;

// Closed: the peer closed the connection or reset it.
enum class Wait { Ready, TimedOut, Stopped, Closed, Failed };

// True when the path, with its terminating NUL, fits sun_path.
bool FitsAddress(const std::string& path);

// A listening socket named name in the open directory, after removing what stood there; invalid
// on failure (errno). It is bound through the descriptor: into the directory that was checked,
// whatever the directory's path leads to now.
UniqueFd Listen(int directory, const std::string& name);
// A connected socket that never blocks, at once or not at all: invalid with errno ENOENT or
// ECONNREFUSED while nobody listens there, EAGAIN while the listener's queue is full.
UniqueFd Connect(const std::string& path);

// The user id of the process at the other end, as the kernel recorded it at connect time.
bool PeerUid(int fd, uid_t& uid);

// Waits until fd is readable, the deadline passes or stopFd (may be -1) becomes readable.
Wait WaitReadable(int fd, int stopFd, Clock::time_point deadline);

// Reads into the reader until its line is no longer being read, the peer closes, the
// deadline passes or stopFd becomes readable; the reader's state tells what came.
Wait ReadLine(int fd, int stopFd, Clock::time_point deadline, LaunchMessageReader& reader);

// True for the errno of a connection that the peer has closed or reset.
bool IsClosedByPeer(int error);

// Sends all bytes before the deadline, without SIGPIPE when the peer has gone (errno EPIPE or
// ECONNRESET then, ETIMEDOUT when the deadline passed).
bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline);

}  // namespace UnixSocket
