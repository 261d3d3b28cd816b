#include "FileSizeLimit.h"

#include <csignal>

namespace {

void KeepRunning(int) {}

}  // namespace

void FileSizeLimit::LetWritesFail()
{
    struct sigaction action {};
    action.sa_handler = KeepRunning;
    // One sent by another process (kill -XFSZ) interrupts no call of another thread.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Cannot fail: the signal exists and may be caught.
    sigaction(SIGXFSZ, &action, nullptr);
}
