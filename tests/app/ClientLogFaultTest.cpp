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
using vantorel::testing::ClientHome;
using vantorel::testing::ClientOnScreen;
using vantorel::testing::ClientProgram;
using vantorel::testing::HandOverRaw;
using vantorel::testing::Lines;
using vantorel::testing::PrepareDataDirectory;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::TmpfsMount;
using vantorel::testing::TodaysLogName;
using vantorel::testing::XvfbServer;

// The answer of the client on the socket once it listens there, which it starts to do only after
// its window has shown; empty once it has ended.
std::string HandOverOnceListening(ClientProgram& client, const std::string& socketPath, const std::string& link)
{
    std::string answer;
    client.waitUntil([&] { return !(answer = HandOverRaw(socketPath, link)).empty(); }, 60s);
    return answer;
}

// A disk that is full before the client starts. A file stream logs its own failure to the active
// target, the very one that writes the log file: it wrote the complaint, failed again and
// complained again until the stack overflowed, before the window showed.
TEST(ClientLogFault, FullDiskLeavesTheClientRunningWithItsRecordsOnTheErrorOutput)
{
    const TmpfsMount disk("512k");
    VANTOREL_SKIP_UNLESS_MOUNTED(disk);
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
    EXPECT_EQ(LaunchMessage::REJECTED,
              HandOverOnceListening(client.program(), socketPath,
                                    "vantorel-signer://sign?token=abc&jwt=x&api=https%3A%2F%2Fevil.example"));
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

// A file-size limit (ulimit -f, as some servers and sandboxes set) that the log file reaches: the
// write past it raised SIGXFSZ, which ended the client before any record said why. The write now
// fails as on a full disk: each refusal is in the log file or, once that is full, on the error
// output. The limit holds the error output too: it takes only the few records after the file's.
TEST(ClientLogFault, FileSizeLimitLeavesTheClientRunningWithItsRecordsOnTheErrorOutput)
{
    constexpr rlim_t LIMIT = 8 * 1024;
    // Each refusal adds more than 64 bytes to the log file: fewer fill it.
    constexpr size_t MOST_LINKS = LIMIT / 64;
    constexpr size_t LINKS_ONCE_FULL = 3;
    StandinOrchestrator service;
    const ClientHome home(service.baseUrl());
    const XvfbServer xserver;
    ClientProgram::Options options;
    options.fileSizeLimit = LIMIT;

    ClientOnScreen client(home.path(), xserver, options);
    const std::optional<unsigned long> window = client.waitForWindow();
    ASSERT_TRUE(window) << "the client's window did not show: " << client.report();
    const std::string socketPath =
        RuntimeDirectory::SocketPath((home.dataDirectory() / "run").string(), home.dataDirectory());
    const std::string notice = "Error: The log file could not be written (";
    // A refusal at a time. The window logs one refused link per turn of its event loop: a link that
    // comes as it turns goes unlogged (a flood must not keep it busy), and is handed over again.
    std::vector<std::string> onceFull;
    for (size_t link = 0; onceFull.size() < LINKS_ONCE_FULL && link < MOST_LINKS; ++link) {
        const bool full = client.program().errorOutput().find(notice) != std::string::npos;
        const std::string server = "evil" + std::to_string(link) + ".example";
        const std::string refusal =
            "Link refused: it names the server " + server + ", which is not the configured server.\n";
        std::string answer;
        ASSERT_TRUE(client.program().waitUntil(
            [&] {
                if (client.program().errorOutput().find(refusal) != std::string::npos ||
                    (!full && home.logText().find(refusal) != std::string::npos)) {
                    return true;
                }
                answer = HandOverRaw(socketPath, "vantorel-signer://sign?token=abc&jwt=x&api=https%3A%2F%2F" + server);
                return false;
            },
            60s))
            << "the refusal of " << server << " is in neither the log file nor the error output: " << client.report();
        EXPECT_EQ(LaunchMessage::REJECTED, answer);
        if (full) {
            onceFull.push_back(server);
        }
    }
    ASSERT_EQ(LINKS_ONCE_FULL, onceFull.size()) << "the log file did not fill: " << client.report();
    EXPECT_EQ(std::optional<int>(0), client.close(*window)) << client.report();

    const std::string errorOutput = client.program().errorOutput();
    EXPECT_NE(std::string::npos, errorOutput.find("(error 27: File too large)): records go to the error output from "
                                                  "now on."))
        << errorOutput;
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
}

// A log file that cannot be made: a data directory on a file system with no file left to make.
// The toolkit showed its failure to open the file in a dialog before the main window, which waited
// for a click, and after the click no record went anywhere.
TEST(ClientLogFault, LogFileThatCannotBeOpenedShowsNoDialog)
{
    // Its root, the data directory, the settings and the lock file of an earlier run: no more.
    const TmpfsMount disk("512k", 4);
    VANTOREL_SKIP_UNLESS_MOUNTED(disk);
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
