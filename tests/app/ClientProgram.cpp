#include "ClientProgram.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vantorel::testing {

namespace {

std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            entries.push_back(name + "=" + *value);
        }
    }
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ClientProgram::ClientProgram(const Options& options, std::optional<uid_t> user)
{
    char errorFile[] = "/tmp/client-program-stderr-XXXXXX";
    const int fd = ::mkstemp(errorFile);
    if (fd < 0) {
        throw std::runtime_error("no file for the client's error output");
    }
    ::close(fd);
    m_errorFile = errorFile;

    std::vector<std::string> arguments = options.arguments;
    arguments.insert(arguments.begin(), VANTOREL_SIGNER_PATH);
    std::vector<std::string> environment = Environment(options.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    const int error =
        user ? SpawnAs(*user, options.workingDirectory, argv, envp) : Spawn(options.workingDirectory, argv, envp);
    if (error != 0) {
        ::unlink(m_errorFile.c_str());
        throw std::runtime_error(std::string("cannot start the client: ") + std::strerror(error));
    }
}

int ClientProgram::Spawn(const std::string& workingDirectory, std::vector<char*>& argv, std::vector<char*>& envp)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errorFile.c_str(), O_WRONLY | O_TRUNC, 0);
    if (!workingDirectory.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    }
    const int error = ::posix_spawn(&m_pid, VANTOREL_SIGNER_PATH, &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

// posix_spawn cannot change the user: a child of its own does, before it becomes the program.
int ClientProgram::SpawnAs(uid_t user, const std::string& workingDirectory, std::vector<char*>& argv,
                           std::vector<char*>& envp)
{
    // Opened here, as this process's user: the other user may not open the file.
    const int errorOutput = ::open(m_errorFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (errorOutput < 0) {
        return errno;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls from here on: other threads of this process may hold locks.
        if (::dup2(errorOutput, STDERR_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 ||
            ::setuid(user) != 0 || (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)) {
            ::_exit(127);
        }
        ::execve(VANTOREL_SIGNER_PATH, argv.data(), envp.data());
        ::_exit(127);
    }
    const int error = m_pid < 0 ? errno : 0;
    ::close(errorOutput);
    return error;
}

ClientProgram::~ClientProgram()
{
    kill();
    ::unlink(m_errorFile.c_str());
}

std::optional<int> ClientProgram::waitFor(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_status) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return m_status;
}

void ClientProgram::kill()
{
    if (!m_status && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitFor(std::chrono::seconds(30));
    }
}

std::string ClientProgram::errorOutput() const
{
    std::ifstream file(m_errorFile);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace vantorel::testing
