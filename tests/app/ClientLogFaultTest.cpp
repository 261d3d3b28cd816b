// The client program with a log file it cannot write or cannot open: it starts, shows its window
// and nothing else, takes links and ends when closed, and its records go to its error output.
#include "ClientHome.h"
#include "ClientOnScreen.h"
#include "LaunchMessage.h"
#include "LogFile.h"
#include "RawHandOver.h"
#include "RuntimeDirectory.h"
#include "StandinOrchestrator.h"
#include "TmpfsMount.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::ClientOnScreen;
using vantorel::testing::HandOverRaw;
using vantorel::testing::Lines;
using vantorel::testing::PrepareDataDirectory;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::TmpfsMount;
using vantorel::testing::TodaysLogName;
using vantorel::testing::XvfbServer;

// The answer of the client on the socket once it listens there, which it starts to do only after
// its window has shown.
std::string HandOverOnceListening(const std::string& socketPath, const std::string& link)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::string answer;
    while ((answer = HandOverRaw(socketPath, link)).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    return answer;
}

// A disk that is full before the client starts. A file stream logs its own failure to the active
// target, the very one that writes the log file: it wrote the complaint, failed again and
// complained again until the stack overflowed, before the window showed.
TEST(ClientLogFault, FullDiskLeavesTheClientRunningWithItsRecordsOnTheErrorOutput)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a full file system for HOME needs root";
    }
    const TmpfsMount disk("512k");
    if (disk.mountError() == EPERM) {
        GTEST_SKIP() << "this machine refuses to mount a tmpfs: " << std::strerror(EPERM);
    }
    ASSERT_EQ(0, disk.mountError()) << std::strerror(disk.mountError());
    StandinOrchestrator service;
    const std::filesystem::path dataDirectory = disk.path() / ".Vantorel Vaduru";
    PrepareDataDirectory(dataDirectory, service.baseUrl());
    ASSERT_TRUE(disk.fill()) << std::strerror(errno);
    const XvfbServer xserver;

    ClientOnScreen client(disk.path().string(), xserver);
    const std::optional<unsigned long> window = client.waitForWindow();
    ASSERT_TRUE(window) << "the client's window did not show: " << client.report();
    // The record of where it listens may not have been written: its socket is where it would be.
    const std::string socketPath = RuntimeDirectory::SocketPath((dataDirectory / "run").string(), dataDirectory);
    EXPECT_EQ(
        LaunchMessage::REJECTED,
        HandOverOnceListening(socketPath, "vantorel-signer://sign?token=abc&jwt=x&api=https%3A%2F%2Fevil.example"));
    EXPECT_TRUE(client.waitForErrorOutput("Link refused: it names the server evil.example")) << client.report();
    EXPECT_EQ(std::optional<int>(0), client.close(*window)) << client.report();

    const std::string errorOutput = client.program().errorOutput();
    // Once: the stream's own complaint is its reason, not a record of its own that fails again.
    const std::string notice = "Error: The log file could not be written (can't write to file descriptor ";
    const std::vector<std::string> lines = Lines(errorOutput);
    const auto notices = std::count_if(lines.begin(), lines.end(), [&notice](const std::string& line) {
        return line.find(notice) != std::string::npos;
    });
    EXPECT_EQ(1, notices) << errorOutput;
    EXPECT_NE(std::string::npos, errorOutput.find("(error 28: No space left on device)): records go to the error "
                                                  "output from now on."))
        << errorOutput;
    EXPECT_NE(std::string::npos, errorOutput.find("Vantorel Vaduru V")) << errorOutput;
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
}

// A log file that cannot be made: a data directory on a file system with no file left to make.
// The toolkit showed its failure to open the file in a dialog before the main window, which waited
// for a click, and after the click no record went anywhere.
TEST(ClientLogFault, LogFileThatCannotBeOpenedShowsNoDialog)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system for HOME needs root";
    }
    // Its root, the data directory, the settings and the lock file of an earlier run: no more.
    const TmpfsMount disk("512k", 4);
    if (disk.mountError() == EPERM) {
        GTEST_SKIP() << "this machine refuses to mount a tmpfs: " << std::strerror(EPERM);
    }
    ASSERT_EQ(0, disk.mountError()) << std::strerror(disk.mountError());
    StandinOrchestrator service;
    const std::filesystem::path dataDirectory = disk.path() / ".Vantorel Vaduru";
    PrepareDataDirectory(dataDirectory, service.baseUrl());
    std::ofstream(dataDirectory / "vantorel-signer.lock").close();
    ASSERT_TRUE(std::filesystem::exists(dataDirectory / "vantorel-signer.lock"));
    const std::filesystem::path logFile = dataDirectory / TodaysLogName();
    const XvfbServer xserver;

    ClientOnScreen client(disk.path().string(), xserver);
    const std::optional<unsigned long> window = client.waitForWindow();
    ASSERT_TRUE(window) << "the client's window did not show: " << client.report();
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
    EXPECT_EQ(std::optional<int>(0), client.close(*window)) << client.report();

    const std::string errorOutput = client.program().errorOutput();
    EXPECT_NE(std::string::npos, errorOutput.find("Error: The log file " + logFile.string() +
                                                  " cannot be opened (No space left on device): records go to the "
                                                  "error output."))
        << errorOutput;
    EXPECT_NE(std::string::npos, errorOutput.find("Vantorel Vaduru V")) << errorOutput;
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
}

}  // namespace
