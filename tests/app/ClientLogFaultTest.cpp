// The client program with a log file it cannot open: it starts, shows its window and nothing
// else and ends when closed, and its records go to its error output.
#include "ClientHome.h"
#include "ClientOnScreen.h"
#include "StandinOrchestrator.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using vantorel::testing::ClientHome;
using vantorel::testing::ClientOnScreen;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::XvfbServer;

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

// A directory where the day's log file goes. The toolkit showed its failure to open the file in a
// dialog before the main window, which waited for a click, and after the click no record went
// anywhere.
TEST(ClientLogFault, LogFileThatCannotBeOpenedShowsNoDialog)
{
    StandinOrchestrator service;
    const ClientHome home(service.baseUrl());
    const std::filesystem::path logFile = home.dataDirectory() / ("vantorel-signer-" + Today() + ".log");
    std::filesystem::create_directory(logFile);
    const XvfbServer xserver;

    ClientOnScreen client(home.path(), xserver);
    const std::optional<unsigned long> window = client.waitForWindow();
    ASSERT_TRUE(window) << "the client's window did not show: " << client.report();
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
    EXPECT_EQ(std::optional<int>(0), client.close(*window)) << client.report();

    const std::string errorOutput = client.program().errorOutput();
    EXPECT_NE(std::string::npos, errorOutput.find("Error: The log file " + logFile.string() +
                                                  " cannot be opened (Is a directory): records go to the error "
                                                  "output."))
        << errorOutput;
    EXPECT_NE(std::string::npos, errorOutput.find("Vantorel Vaduru V")) << errorOutput;
    EXPECT_EQ(std::vector<std::string>{}, client.otherWindows());
}

}  // namespace
