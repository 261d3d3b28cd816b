/*
 * Runs a program through posix_spawnp, which searches PATH and uses no shell. stdin comes from
 * /dev/null, and stdout and stderr both go to one anonymous temporary file. After waitpid, retried
 * on EINTR, the exit code is kept if the child exited normally and -1 otherwise, and the file is
 * rewound and read whole into output. FileActions and FileClose tie the spawn actions and the
 * temporary file to scope, so both are released on every return and throw.
 */
#include "CommandLineTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

// Passed to the child, so it inherits this process's environment, including variables a test has
// just set.
extern char** environ;

namespace {

struct FileActions {
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t actions;
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments)
{
    const std::unique_ptr<std::FILE, FileClose> outputFile(std::tmpfile());
    if (!outputFile) {
        throw std::system_error(errno, std::generic_category(), "tmpfile");
    }
    const int outputFd = fileno(outputFile.get());
    FileActions fileActions;
    posix_spawn_file_actions_addopen(&fileActions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both streams share one descriptor, so their text lands in the order it was written.
    posix_spawn_file_actions_adddup2(&fileActions.actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fileActions.actions, outputFd, STDERR_FILENO);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawnp takes char* but does not change the strings; arguments outlives argv.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, argv[0], &fileActions.actions, nullptr, argv.data(), environ);
    if (spawnError != 0) {
        throw std::system_error(spawnError, std::generic_category(), "cannot start " + arguments.at(0));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    ToolRun run;
    // A child ended by a signal reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::rewind(outputFile.get());
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, outputFile.get())) > 0) {
        run.output.append(buffer, count);
    }
    return run;
}
