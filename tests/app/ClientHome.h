#pragma once

#include "InstanceLock.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vantorel::testing {

// A HOME of a test's own for client programs: their data directory, made as start-up makes it,
// with the server URL stored as the Preferences store it, and their log files.
class ClientHome {
public:
    // An empty URL stores none. A HOME for a program of another uid must be reachable by every user.
    explicit ClientHome(const std::string& serverUrl = std::string(),
                        TemporaryDirectory::Reach reach = TemporaryDirectory::Reach::OWNER);

    std::string path() const { return m_home.path().string(); }
    const std::filesystem::path& dataDirectory() const { return m_dataDirectory; }
    // Every log file of the data directory, one after another.
    std::string logText() const;

private:
    TemporaryDirectory m_home;
    std::filesystem::path m_dataDirectory = m_home.path() / ".Vantorel Vaduru";
};

// The same, for a HOME given by its own path: makes the data directory under it and stores the
// server URL there.
void PrepareDataDirectory(const std::filesystem::path& dataDirectory, const std::string& serverUrl);
std::string LogTextOf(const std::filesystem::path& dataDirectory);
// The name a client started today gives its log file: that of the day's first run, or of the
// given later one ("-1", "-2" and so on).
std::string TodaysLogName(int laterRun = 0);

// The record beside the lock in the data directory, read without changing anything there (an
// InstanceLock would create or replace the lock file); none while there is no whole record.
std::optional<InstanceLock::Holder> ReadHolderRecord(const std::filesystem::path& dataDirectory);

}  // namespace vantorel::testing
