#include "InstanceLock.h"

#include "LaunchMessage.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char* const LOCK_NAME = "vantorel-signer.lock";
// A record is a process id and a socket path, which fits a Unix socket address.
constexpr std::size_t MAX_RECORD_BYTES = 256;

bool IsPid(const std::string& text)
{
    return !text.empty() && text.size() <= 10 && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSocketPath(const std::string& path)
{
    return path.empty() || (path.front() == '/' && std::none_of(path.begin(), path.end(), LaunchMessage::IsControl));
}

}  // namespace

InstanceLock::InstanceLock(const std::string& dataDirectory)
    : m_file(::open((dataDirectory + "/" + LOCK_NAME).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR))
{
    // Only a regular file of the user's is a lock: the data directory is private, so anything else
    // there is an accident, not a client.
    struct stat status {};
    if (m_file && (::fstat(m_file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid())) {
        m_file.reset();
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
