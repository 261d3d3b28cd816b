#pragma once

// Under a file-size limit (ulimit -f, RLIMIT_FSIZE, as some servers and sandboxes set) a write
// past it raises SIGXFSZ, whose default action ends the process at once: the log file reached
// the limit and the client was gone before any record said why.
class FileSizeLimit {
public:
    // Ignores SIGXFSZ: from now on such a write fails with EFBIG instead, and the log target gives
    // up the file as on a full disk. Call it first thing in main, before the toolkit starts.
    static void LetWritesFail();
};
