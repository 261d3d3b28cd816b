// A write past a file-size limit (ulimit -f) once ended the client with SIGXFSZ before any record
// said why. Each case runs in a child of its own: the limit and the signal's handling are a
// process's.
#include "FileSizeLimit.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using vantorel::testing::TemporaryDirectory;

// The exit status of a child that runs the steps and ends with what they return, or 128 + the
// signal that ended it. Only async-signal-safe calls in the steps: other threads of this process
// may have held locks when it forked.
int InChild(const std::function<int()>& steps)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(steps());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FileSizeLimit, WritePastTheLimitFailsAndTheProcessGoesOn)
{
    const TemporaryDirectory directory("file-size-limit");
    const std::string path = (directory.path() / "log").string();
    const int status = InChild([&path] {
        FileSizeLimit::LetWritesFail();
        const rlimit limit{16, 16};
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        const char bytes[32] = {};
        if (::write(file, bytes, sizeof bytes) != 16) {
            return 11;
        }
        return ::write(file, bytes, sizeof bytes) < 0 && errno == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(0, status) << "10: no file or no limit, 11: the write did not stop at the limit, 12: the write past "
                            "it did not fail with EFBIG, "
                         << 128 + SIGXFSZ << ": SIGXFSZ ended the process";
}

}  // namespace
