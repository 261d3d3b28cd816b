#pragma once

#include "TemporaryDirectory.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::testing {

// The client program, started as the desktop starts it: in an environment, a working directory
// and with arguments of the test's choosing, its error output kept for the test to read. It is
// killed when the test lets it go while it still runs.
class ClientProgram {
public:
    struct Options {
        // Later members have values of their own: a test sets those it needs by name.
        Options(std::vector<std::string> givenArguments = {},
                std::map<std::string, std::optional<std::string>> givenEnvironment = {},
                std::string givenWorkingDirectory = {});

        std::vector<std::string> arguments;
        // Set, or unset when without a value; the rest of the environment is this process's.
        std::map<std::string, std::optional<std::string>> environment;
        std::string workingDirectory;  // empty: this process's
        // The most bytes it may write into any file (RLIMIT_FSIZE, as ulimit -f sets it), its error
        // output among them; none: this process's limit.
        std::optional<rlim_t> fileSizeLimit;
        // A file it reads in place of /etc/passwd, in a mount namespace of its own (only root may);
        // empty: the system's.
        std::string userDatabase;
    };

    // A user runs it as that user, with the group of the same number and no others (only root
    // may), from a copy that user can reach, with what it reads at start (the token library,
    // sanitizer suppressions) copied beside it; none: as this process's user. A child that cannot
    // become the program ends with 127 and says on its error output which call failed, and why.
    explicit ClientProgram(const Options& options, std::optional<uid_t> user = std::nullopt);
    ~ClientProgram();

    ClientProgram(const ClientProgram&) = delete;
    ClientProgram& operator=(const ClientProgram&) = delete;

    pid_t pid() const { return m_pid; }
    // Its exit status (128 + the signal for one that killed it) once it has ended within the
    // limit; none while it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    // Polls the condition until it holds (true), or until the program has ended or the limit has
    // passed without it (false; report() tells which).
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
    void kill();
    // What it wrote to its error output so far.
    std::string errorOutput() const;
    // Whether it still runs or how it ended, and its error output: what a test that fails tells.
    std::string report();

private:
    // Start the program with its error output to m_errorFile, setting m_pid; an errno value on failure.
    int Spawn(const std::string& workingDirectory, std::vector<char*>& argv, std::vector<char*>& envp);
    int Fork(const Options& options, std::optional<uid_t> user, std::vector<char*>& argv, std::vector<char*>& envp);

    TemporaryDirectory m_directory{"client-error-output"};
    std::string m_errorFile = (m_directory.path() / "stderr").string();
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// The same for several programs: false once all of them have ended or the limit has passed
// without it.
bool WaitUntil(const std::function<bool()>& condition, const std::vector<ClientProgram*>& programs,
               std::chrono::milliseconds limit);

}  // namespace vantorel::testing
