#include "StandinOrchestrator.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int RUNS = 40;
constexpr auto RUN_LIMIT = std::chrono::seconds(20);
const char* const UNANSWERED_TOKEN = "never-answered";

// How one run of a program ended: its wait status, or a hang that was killed.
struct Ending {
    bool hung = false;
    int status = 0;
};

Ending RunToTheEnd(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
    Ending ending;
    while (::waitpid(child, &ending.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &ending.status, 0);
            ending.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ending;
}

}  // namespace

// About 7 of 430 such programs used to hang or crash on the way out (a task-pool thread still
// freeing a connection while the exit handlers freed OpenSSL), and about one in several hundred
// crashed as it cancelled its calls (a connection closed under the TLS stream's next read), so
// one run proves little.
TEST(ShortProgramExit, EndsCleanlyRunAfterRun)
{
    vantorel::testing::StandinOrchestrator server;
    vantorel::testing::ScriptedResponse unanswered;
    unanswered.delayMs = 120000;
    server.script("POST", std::string("/api/v1/signature-sessions/") + UNANSWERED_TOKEN + "/accept", {unanswered});

    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Ending ending = RunToTheEnd({FACADE_EXIT_PROGRAM, server.baseUrl(), "exit-run-" + std::to_string(run),
                                           "short.program.jwt", UNANSWERED_TOKEN});
        ASSERT_FALSE(ending.hung) << "the program did not end within the limit";
        ASSERT_TRUE(WIFEXITED(ending.status)) << "ended by signal " << WTERMSIG(ending.status);
        ASSERT_EQ(WEXITSTATUS(ending.status), 0);
    }
}
