/*
 * Starts a program with posix_spawn behind two close-on-exec pipes and reads its standard output
 * until a line starts with the ready marker. After that, a thread echoes the rest of the output to
 * standard error. The constructor's reading must finish before the copier thread starts, because
 * both read the same descriptor. Whatever was read past the ready line reaches the thread as a
 * copy of m_pending. stop closes standard input, waits, kills the child if needed, and only then
 * joins the thread and closes the read end.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

extern char** environ;

namespace vantorel::testing {
namespace {

// Generous: only a broken child takes this long; a healthy one is ready in well under a second.
constexpr auto STARTUP_LIMIT = std::chrono::seconds(30);
// How long stop waits after closing the child's input before it sends SIGKILL.
constexpr auto EXIT_GRACE = std::chrono::seconds(5);

std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

void closeIfOpen(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        // Setting -1 makes a second close, as in a later stop, do nothing.
        fd = -1;
    }
}

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

bool waitForExit(pid_t pid, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, and ECHILD means it was
        // already reaped, which also counts as gone. The check repeats every 10 ms.
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid || (result < 0 && errno == ECHILD)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string describe(const std::vector<std::string>& arguments)
{
    // Gives the program and its first argument for messages: {"server", "--port", "0"} gives
    // "server --port". arguments must not be empty.
    return arguments.size() > 1 ? arguments[0] + " " + arguments[1] : arguments[0];
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& readyMarker)
{
    if (arguments.empty()) {
        throw std::invalid_argument("ChildProcess: no program given");
    }
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    // Close-on-exec keeps these ends out of any other child. dup2 in the spawn clears the flag on
    // the copies at descriptors 0 and 1, so this child keeps them.
    if (::pipe2(input.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(systemError("pipe for " + arguments.front(), errno));
    }
    if (::pipe2(output.data(), O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(input[0]);
        ::close(input[1]);
        throw std::runtime_error(systemError("pipe for " + arguments.front(), error));
    }
    m_stdinWrite = input[1];
    m_stdoutRead = output[0];

    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // After the spawn, the parent closes the child's pipe ends, because a write end still open
    // here would stop reads from ever seeing end of file.
    int spawnError = 0;
    {
        SpawnActions spawn;
        posix_spawn_file_actions_adddup2(&spawn.actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&spawn.actions, output[1], STDOUT_FILENO);
        // posix_spawn returns its error instead of setting errno, and it does not search PATH, so
        // the first argument must be the program's path.
        spawnError = ::posix_spawn(&m_pid, argv.front(), &spawn.actions, nullptr, argv.data(), environ);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (spawnError != 0) {
        m_pid = -1;
        closeIfOpen(m_stdinWrite);
        closeIfOpen(m_stdoutRead);
        throw std::runtime_error(systemError("cannot start " + arguments.front(), spawnError));
    }
    try {
        waitUntilReady(readyMarker, describe(arguments));
    } catch (...) {
        // The destructor will not run for a failed construction, so stop closes the input and
        // reaps the child before the error propagates.
        stop();
        throw;
    }
    m_outputCopier = std::thread([fd = m_stdoutRead, pending = m_pending]() {
        if (!pending.empty()) {
            std::cerr << pending;
        }
        std::array<char, 4096> buffer{};
        ssize_t count = 0;
        // Copies until end of file or a read error, retrying after EINTR. Each piece is flushed so
        // child output interleaves with test output as it arrives.
        while ((count = ::read(fd, buffer.data(), buffer.size())) > 0 || (count < 0 && errno == EINTR)) {
            if (count > 0) {
                std::cerr.write(buffer.data(), count);
                std::cerr.flush();
            }
        }
    });
}

ChildProcess::~ChildProcess()
{
    stop();
}

void ChildProcess::waitUntilReady(const std::string& readyMarker, const std::string& program)
{
    const auto deadline = std::chrono::steady_clock::now() + STARTUP_LIMIT;
    std::array<char, 4096> buffer{};
    for (;;) {
        // Only complete lines are tested. With marker "READY ", chunks "init ok\nRE" then "ADY
        // 42\nmore" give earlyLines {"init ok"} and readyText "42", and leave "more" pending for
        // the copier.
        for (auto newline = m_pending.find('\n'); newline != std::string::npos; newline = m_pending.find('\n')) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            if (line.rfind(readyMarker, 0) == 0) {
                m_readyText = line.substr(readyMarker.size());
                return;
            }
            m_earlyLines.push_back(line);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw std::runtime_error(program + " did not report \"" + readyMarker + "\" in time");
        }
        pollfd readable{m_stdoutRead, POLLIN, 0};
        // Waits at most the time left. EINTR and a timed-out poll both go round the loop again,
        // where the deadline check throws.
        const int polled = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) {
            throw std::runtime_error(systemError("waiting for " + program, errno));
        }
        if (polled <= 0) {
            continue;
        }
        const ssize_t count = ::read(m_stdoutRead, buffer.data(), buffer.size());
        // Zero means end of file: the child closed its output before printing the ready line.
        if (count == 0) {
            throw std::runtime_error(program + " ended before reporting \"" + readyMarker + "\"");
        }
        if (count < 0 && errno != EINTR) {
            throw std::runtime_error(systemError("reading from " + program, errno));
        }
        if (count > 0) {
            m_pending.append(buffer.data(), static_cast<size_t>(count));
        }
    }
}

void ChildProcess::stop()
{
    // End of file on its standard input is the child's signal to leave.
    closeIfOpen(m_stdinWrite);
    // The child gets EXIT_GRACE to leave after seeing end of file on its input; one that stays is
    // killed and then reaped.
    if (m_pid > 0 && !waitForExit(m_pid, EXIT_GRACE)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    // The join comes after the child is gone, because the copier only returns once its reads reach
    // end of file. The read end is closed only after the join, because the thread still uses it.
    if (m_outputCopier.joinable()) {
        m_outputCopier.join();
    }
    closeIfOpen(m_stdoutRead);
}

}  // namespace vantorel::testing
