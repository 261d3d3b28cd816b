#pragma once

#include <wx/stream.h>

#include <cstdio>
#include <memory>

// Makes the run's log file the log target, above one that writes to the error output. The
// toolkit's clean-up at exit deletes the file's target, and the one it remembered comes back: had
// that been the toolkit's own, the records of the clean-up would become a dialog that keeps the
// process waiting for a click.
class RunLog {
public:
    // Shows what the toolkit's own target holds, as it would have, puts a target that writes to
    // errorOutput in its place and makes a LogToStream on the stream the active target above it.
    // The toolkit owns both.
    static void Open(std::unique_ptr<wxOutputStream> stream, FILE* errorOutput = stderr);
};
