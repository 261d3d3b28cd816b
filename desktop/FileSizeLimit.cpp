#include "FileSizeLimit.h"

#include <csignal>

void FileSizeLimit::LetWritesFail()
{
    // Cannot fail: the signal exists and may be ignored.
    std::signal(SIGXFSZ, SIG_IGN);
}
