/*
 * Prepares and inspects a temporary HOME for client programs. These helpers create its data
 * directory with an optional settings file naming the server, gather its .log files and predict
 * the name of today's log file. They also read the instance-lock record without touching the lock
 * itself. A ClientHome owns the temporary directory, and its constructor prepares the data
 * directory beneath it.
 */
#include "ClientHome.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

namespace vantorel::testing {

void PrepareDataDirectory(const std::filesystem::path& dataDirectory, const std::string& serverUrl)
{
    // chmod follows creation so the directory is owner-only whatever the umask was, and an
    // existing directory is tightened as well.
    std::filesystem::create_directories(dataDirectory);
    ::chmod(dataDirectory.c_str(), 0700);
    // An empty URL writes no settings file at all.
    if (!serverUrl.empty()) {
        std::ofstream(dataDirectory / "Vantorel Vaduru.conf") << "[Connection]\nServerURL=" << serverUrl << "\n";
    }
}

std::string LogTextOf(const std::filesystem::path& dataDirectory)
{
    std::string text;
    std::error_code error;
    // The error_code overload makes a missing directory yield no entries, and so an empty string,
    // instead of throwing. Files are appended in the directory's iteration order.
    for (const auto& entry : std::filesystem::directory_iterator(dataDirectory, error)) {
        if (entry.path().extension() == ".log") {
            std::ifstream file(entry.path());
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    return text;
}

std::string TodaysLogName(int laterRun)
{
    // localtime_r fills the caller's struct instead of shared storage. The ten-character date fits
    // in the 16-byte buffer. A laterRun of 2 inserts "-2" before ".log".
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("vantorel-signer-") + date + (laterRun > 0 ? "-" + std::to_string(laterRun) : "") + ".log";
}

std::optional<InstanceLock::Holder> ReadHolderRecord(const std::filesystem::path& dataDirectory)
{
    // O_NOFOLLOW refuses a symlink and O_NONBLOCK keeps open from waiting on a FIFO. The S_ISREG
    // check then rejects anything that is not a regular file.
    const UniqueFd file(
        ::open((dataDirectory / "vantorel-signer.lock").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    char buffer[512];
    // Reads at most 512 bytes from offset 0, so a longer record is cut short. An empty file or a
    // failed read gives no record.
    const ssize_t count = ::pread(file.get(), buffer, sizeof buffer, 0);
    return count > 0 ? InstanceLock::ParseRecord(std::string(buffer, static_cast<size_t>(count))) : std::nullopt;
}

// m_home is declared before m_dataDirectory, so its path exists when the data directory path is
// derived from it.
ClientHome::ClientHome(const std::string& serverUrl, TemporaryDirectory::Reach reach) : m_home("client-home", reach)
{
    PrepareDataDirectory(m_dataDirectory, serverUrl);
}

std::string ClientHome::logText() const
{
    return LogTextOf(m_dataDirectory);
}

}  // namespace vantorel::testing
