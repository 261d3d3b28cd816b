#include "InstanceLock.h"

#include "LaunchMessage.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

const char* const LOCK_NAME = "vantorel-signer.lock";
// A record is a process id and a socket path, which fits a Unix socket address.
constexpr std::size_t MAX_RECORD_BYTES = 256;
// Starts that replace the lock file take turns, each for a few calls.
constexpr std::chrono::seconds REPLACE_TIMEOUT{2};
constexpr std::chrono::milliseconds REPLACE_PAUSE{10};

bool IsPid(const std::string& text)
{
    return !text.empty() && text.size() <= 10 && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSocketPath(const std::string& path)
{
    return path.empty() || (path.front() == '/' && std::none_of(path.begin(), path.end(), LaunchMessage::IsControl));
}

bool IsUsersRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::getuid();
}

// Only a regular file of the user's is a lock. Nothing else is opened (a device could act on
// being opened); what was opened is checked again through its descriptor, which is what is
// locked. Invalid, errno EEXIST, when something else has the name.
UniqueFd OpenLockFile(int directory, int createFlags)
{
    struct stat status {};
    if (::fstatat(directory, LOCK_NAME, &status, AT_SYMLINK_NOFOLLOW) == 0 && !IsUsersRegularFile(status)) {
        errno = EEXIST;
        return UniqueFd();
    }
    UniqueFd file(::openat(directory, LOCK_NAME, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | createFlags,
                           S_IRUSR | S_IWUSR));
    if (file && (::fstat(file.get(), &status) != 0 || !IsUsersRegularFile(status))) {
        errno = EEXIST;
        return UniqueFd();
    }
    return file;
}

// Removes whatever has the lock file's name; an empty directory too.
bool RemoveLockEntry(int directory)
{
    if (::unlinkat(directory, LOCK_NAME, 0) == 0 || errno == ENOENT) {
        return true;
    }
    return errno == EISDIR && ::unlinkat(directory, LOCK_NAME, AT_REMOVEDIR) == 0;
}

bool LockDirectory(int directory)
{
    const auto deadline = std::chrono::steady_clock::now() + REPLACE_TIMEOUT;
    while (::flock(directory, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(REPLACE_PAUSE);
    }
    return true;
}

// In place of an entry that is no lock file (a link, a FIFO, a directory, another user's file).
// Starts that find it take turns on the directory's own lock, and each looks again first: none
// removes a lock file that another has just put in place, which a client may hold already.
UniqueFd ReplaceLockFile(int directory)
{
    if (!LockDirectory(directory)) {
        return UniqueFd();
    }
    UniqueFd file = OpenLockFile(directory, O_CREAT);
    if (!file && errno == EEXIST && RemoveLockEntry(directory)) {
        // A start that does not take turns may create the file meanwhile: that one is as good.
        file = OpenLockFile(directory, O_CREAT);
    }
    const int error = errno;
    ::flock(directory, LOCK_UN);
    errno = error;
    return file;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& dataDirectory)
{
    const std::string path = dataDirectory + "/" + LOCK_NAME;
    const UniqueFd directory(::open(dataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        m_problem = "the data directory " + dataDirectory + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    m_file = OpenLockFile(directory.get(), O_CREAT);
    if (m_file) {
        return;
    }
    if (errno != EEXIST) {
        m_problem = "the lock file " + path + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    m_file = ReplaceLockFile(directory.get());
    if (!m_file) {
        m_problem = "the lock file " + path + " is not a regular file of this user's and cannot be replaced (" +
                    std::strerror(errno) + ")";
    }
}

bool InstanceLock::TryTake()
{
    if (m_taken) {
        return true;
    }
    // The lock is the kernel's: it goes with the process, so a client that died leaves none.
    if (!m_file || ::flock(m_file.get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    m_taken = true;
    // The record of a holder that has gone must not lead a later start to its socket.
    if (::ftruncate(m_file.get(), 0) != 0) {
        wxLogWarning("Cannot clear the record of an earlier client: %s", std::strerror(errno));
    }
    return true;
}

std::optional<InstanceLock::Holder> InstanceLock::ReadHolder() const
{
    if (!m_file) {
        return std::nullopt;
    }
    char buffer[MAX_RECORD_BYTES + 1];
    const ssize_t count = ::pread(m_file.get(), buffer, sizeof buffer, 0);
    if (count <= 0) {
        return std::nullopt;
    }
    return ParseRecord(std::string(buffer, static_cast<std::size_t>(count)));
}

bool InstanceLock::Publish(const std::string& socketPath)
{
    const std::string record = FormatRecord({::getpid(), socketPath});
    return m_taken && record.size() <= MAX_RECORD_BYTES &&
           ::pwrite(m_file.get(), record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()) &&
           ::ftruncate(m_file.get(), static_cast<off_t>(record.size())) == 0;
}

std::optional<InstanceLock::Holder> InstanceLock::ParseRecord(const std::string& bytes)
{
    const std::size_t pidEnd = bytes.find('\n');
    if (bytes.size() > MAX_RECORD_BYTES || pidEnd == std::string::npos || bytes.back() != '\n' ||
        bytes.find('\n', pidEnd + 1) != bytes.size() - 1) {
        return std::nullopt;
    }
    const std::string pid = bytes.substr(0, pidEnd);
    const std::string path = bytes.substr(pidEnd + 1, bytes.size() - pidEnd - 2);
    if (!IsPid(pid) || !IsSocketPath(path)) {
        return std::nullopt;
    }
    const long long value = std::atoll(pid.c_str());
    if (value > 0x7FFFFFFF) {
        return std::nullopt;
    }
    return Holder{static_cast<pid_t>(value), path};
}

std::string InstanceLock::FormatRecord(const Holder& holder)
{
    return std::to_string(holder.pid) + "\n" + holder.socketPath + "\n";
}
