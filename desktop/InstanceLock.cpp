#include "InstanceLock.h"

#include "DataDirectory.h"
#include "FileIdentity.h"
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
// Readable by others, so that a start of another user (root's, with the user's HOME) can try the
// lock of a file it did not create: the data directory keeps out everyone else, and the record
// holds no secret.
constexpr mode_t LOCK_MODE = 0644;
// Starts that replace the lock file take turns, each for a few calls.
constexpr std::chrono::seconds REPLACE_TIMEOUT{2};
constexpr std::chrono::milliseconds REPLACE_PAUSE{10};
// How often a start looks at the lock file's name again when it went to another file meanwhile.
constexpr int MAX_OPEN_ATTEMPTS = 5;

bool IsPid(const std::string& text)
{
    return !text.empty() && text.size() <= 10 && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSocketPath(const std::string& path)
{
    return path.empty() || (path.front() == '/' && std::none_of(path.begin(), path.end(), LaunchMessage::IsControl));
}

// The lock file: a regular file of the user's with one link. A second link would be another
// file's name, emptied when the record is written.
bool IsLockFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::getuid() && status.st_nlink == 1;
}

// A running client's lock file with a backup's link is opened to read its record only.
bool IsOpenForWriting(int file)
{
    const int flags = ::fcntl(file, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == O_RDWR;
}

// What makes an entry no lock file, as a message says it.
std::string WhyNoLockFile(const struct stat& status)
{
    if (!S_ISREG(status.st_mode)) {
        return "is no regular file";
    }
    if (status.st_uid != ::getuid()) {
        return "is another user's";
    }
    return "has " + std::to_string(status.st_nlink) + " links";
}

// Only the lock file is opened (a device could act on being opened); what was opened is checked
// again through its descriptor, which is what is locked. Invalid, errno EEXIST and found set to
// what has the name, when that is something else.
UniqueFd OpenLockFile(int directory, struct stat& found)
{
    if (::fstatat(directory, LOCK_NAME, &found, AT_SYMLINK_NOFOLLOW) == 0 && !IsLockFile(found)) {
        errno = EEXIST;
        return UniqueFd();
    }
    UniqueFd file(
        ::openat(directory, LOCK_NAME, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, LOCK_MODE));
    if (file && (::fstat(file.get(), &found) != 0 || !IsLockFile(found))) {
        errno = EEXIST;
        return UniqueFd();
    }
    // Whatever the umask: a start of another user must be able to try the lock of this file.
    if (file && (found.st_mode & 07777) != LOCK_MODE && ::fchmod(file.get(), LOCK_MODE) != 0) {
        wxLogWarning("Cannot let other users' starts open the lock file: %s", std::strerror(errno));
    }
    return file;
}

// A regular file in the lock file's place, whoever made it, may be the lock of a running client:
// its lock is taken before its name goes, and held until then, so that no start takes it
// meanwhile. Opened to read only, as another user's file may be.
enum class Trial { Locked, Held, Unopenable, Unlockable, Changed };
Trial LockEntryToRemove(int directory, const struct stat& found, UniqueFd& file)
{
    file.reset(::openat(directory, LOCK_NAME, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file) {
        return errno == ENOENT || errno == ELOOP ? Trial::Changed : Trial::Unopenable;
    }
    if (::fstat(file.get(), &opened) != 0 || !IsSameFile(opened, found)) {
        return Trial::Changed;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Trial::Held : Trial::Unlockable;
    }
    return Trial::Locked;
}

// Removes whatever has the lock file's name; an empty directory too.
bool RemoveLockEntry(int directory)
{
    if (::unlinkat(directory, LOCK_NAME, 0) == 0 || errno == ENOENT) {
        return true;
    }
    return errno == EISDIR && ::unlinkat(directory, LOCK_NAME, AT_REMOVEDIR) == 0;
}

// Starts that replace the lock file take turns on the data directory's own lock, each for a few
// calls.
class DirectoryTurn {
public:
    explicit DirectoryTurn(int directory) : m_directory(directory)
    {
        const auto deadline = std::chrono::steady_clock::now() + REPLACE_TIMEOUT;
        while (::flock(m_directory, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                errno = ETIMEDOUT;
                return;
            }
            std::this_thread::sleep_for(REPLACE_PAUSE);
        }
        m_taken = true;
    }
    ~DirectoryTurn()
    {
        if (m_taken) {
            ::flock(m_directory, LOCK_UN);
        }
    }
    DirectoryTurn(const DirectoryTurn&) = delete;
    DirectoryTurn& operator=(const DirectoryTurn&) = delete;

    bool IsTaken() const { return m_taken; }

private:
    int m_directory;
    bool m_taken = false;
};

// In place of an entry that is no lock file (a link, a FIFO, a directory, a second link, another
// user's file). Each start looks again in its turn: none removes a lock file that another has
// just put in place, which a client may hold already; nor any file whose lock is held.
UniqueFd ReplaceLockFile(int directory, const std::string& path, std::string& problem)
{
    const DirectoryTurn turn(directory);
    if (!turn.IsTaken()) {
        problem = "the lock file " + path +
                  " is to be replaced, and other starts did not let this one take its turn (" + std::strerror(errno) +
                  ")";
        return UniqueFd();
    }
    for (int attempt = 0; attempt < MAX_OPEN_ATTEMPTS; ++attempt) {
        struct stat found {};
        UniqueFd file = OpenLockFile(directory, found);
        if (file || errno != EEXIST) {
            if (!file) {
                problem = "the lock file " + path + " cannot be opened (" + std::strerror(errno) + ")";
            }
            return file;
        }
        // Held until its name has gone. Links, FIFOs, directories and sockets are no client's lock.
        UniqueFd previous;
        const Trial trial = S_ISREG(found.st_mode) ? LockEntryToRemove(directory, found, previous) : Trial::Locked;
        const int error = errno;
        switch (trial) {
        case Trial::Locked:
            break;
        case Trial::Changed:
            continue;
        case Trial::Held:
            // The user's own file is the running client's lock, whatever links a backup tool
            // added (cp -al): its record, read through this descriptor, says where the link
            // goes. It is never written through this descriptor, and replaced only once nobody
            // holds it: the start that takes it then opens it anew (see TryTake).
            if (found.st_uid == ::getuid()) {
                return previous;
            }
            problem = "the lock file " + path + " " + WhyNoLockFile(found) + ", and a running client holds it";
            return UniqueFd();
        case Trial::Unopenable:
        case Trial::Unlockable:
            problem = "the lock file " + path + " " + WhyNoLockFile(found) + " and cannot be " +
                      (trial == Trial::Unopenable ? "opened" : "locked") + " to see whether a client holds it (" +
                      std::strerror(error) + "): remove that file when no client runs";
            return UniqueFd();
        }
        if (!RemoveLockEntry(directory)) {
            problem = "the lock file " + path + " " + WhyNoLockFile(found) + " and cannot be replaced (" +
                      std::strerror(errno) + ")";
            return UniqueFd();
        }
        // A start that does not take turns may create the file now: that one is as good.
    }
    problem = "the lock file " + path + " changed each time this start looked at it";
    return UniqueFd();
}

}  // namespace

InstanceLock::InstanceLock(const DataDirectory& dataDirectory)
    : m_path(dataDirectory.PathOf(LOCK_NAME)),
      m_directory(dataDirectory.IsOpen() ? ::fcntl(dataDirectory.Descriptor(), F_DUPFD_CLOEXEC, 0) : -1)
{
    if (!m_directory) {
        m_problem = dataDirectory.IsOpen() ? "the data directory " + dataDirectory.Path() + " cannot be opened (" +
                                                 std::strerror(errno) + ")"
                                           : dataDirectory.Problem();
        return;
    }
    Open();
}

void InstanceLock::Open()
{
    struct stat found {};
    m_file = OpenLockFile(m_directory.get(), found);
    if (m_file) {
        return;
    }
    if (errno != EEXIST) {
        m_problem = "the lock file " + m_path + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    m_file = ReplaceLockFile(m_directory.get(), m_path, m_problem);
}

bool InstanceLock::HoldsTheNamedFile() const
{
    struct stat locked {};
    struct stat named {};
    return ::fstat(m_file.get(), &locked) == 0 && IsLockFile(locked) &&
           ::fstatat(m_directory.get(), LOCK_NAME, &named, AT_SYMLINK_NOFOLLOW) == 0 && IsSameFile(locked, named);
}

bool InstanceLock::TryTake()
{
    if (m_taken) {
        return true;
    }
    for (int attempt = 0; attempt < MAX_OPEN_ATTEMPTS; ++attempt) {
        // The lock is the kernel's: it goes with the process, so a client that died leaves none.
        if (!m_file || ::flock(m_file.get(), LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        if (HoldsTheNamedFile() && IsOpenForWriting(m_file.get())) {
            m_taken = true;
            // The record of a holder that has gone must not lead a later start to its socket.
            if (::ftruncate(m_file.get(), 0) != 0) {
                wxLogWarning("Cannot clear the record of an earlier client: %s", std::strerror(errno));
            }
            return true;
        }
        // Its name went to another file between open and lock (another start replaced it): this
        // lock keeps no start out. Or it was opened to read the record of a holder that has ended:
        // its record could not be written through it. Let go of it and try the file that has the
        // name now, opened anew.
        m_file.reset();
        Open();
    }
    m_file.reset();
    m_problem = "the lock file " + m_path + " went to another file each time this start took it";
    return false;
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
