#pragma once

#include "LogToStream.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

namespace vantorel::testing {

// The records of a log file, each without its "%H:%M:%S:<ms> T:<thread id> " prefix;
// "<bad prefix>" for a line whose prefix does not have that form.
std::vector<std::string> Records(const std::vector<std::string>& lines);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// A file as it stands.
std::string FileText(const std::string& path);
// The lines of a file as it stands, without their line ends.
std::vector<std::string> FileLines(const std::string& path);

// The run's log target on a file of this test; the previous target comes back at the end.
class LogFile : public ::testing::Test {
protected:
    // The target goes, and the previous one comes back, only once the test's own members have
    // gone, threads that log among them.
    ~LogFile() override;
    void SetUp() override;

    std::string path() const;
    // The file as it stands once every record is written, whole and by lines.
    std::string content();
    std::vector<std::string> lines();

    TemporaryDirectory m_directory{"app-log-"};
    std::unique_ptr<LogToStream> m_target;
};

}  // namespace vantorel::testing
