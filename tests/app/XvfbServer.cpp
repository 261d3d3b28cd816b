/*
 * Forks and execs Xvfb with -displayfd pointing at a pipe's write end, then reads the display
 * number Xvfb writes there up to a newline and keeps it as ":N".
 */
#include "XvfbServer.h"

#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::testing {

XvfbServer::XvfbServer()
{
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("pipe for Xvfb failed");
    }
    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork for Xvfb failed");
    }
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(fds[0]);
        // This end has no close-on-exec, so it stays open in Xvfb.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset", "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    // If exec fails, the child exits 127 and closes the write end, so the read sees end of file
    // with number still empty.
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    m_display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    // Waiting reaps the child, so no zombie outlives the server.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

}  // namespace vantorel::testing
