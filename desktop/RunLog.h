#pragma once

#include <cstdio>
#include <string>

class DataDirectory;

// The run's log: first the error output, then the run's log file above it. The toolkit's
// clean-up at exit deletes the active target, and the one it remembered comes back: had that been
// the toolkit's own, the records of the clean-up would become a dialog that keeps the process
// waiting for a click.
class RunLog {
public:
    // Shows what the toolkit's own target holds, as it would have, and puts a target that writes
    // to errorOutput in its place. The toolkit owns it.
    static void ToErrorOutput(FILE* errorOutput = stderr);
    // Makes a LogToStream on the named file of the data directory, created or emptied for the user
    // alone, the active target above the error output's. A file that cannot be opened is named in one record there,
    // with the reason, and the error output keeps every record. False then.
    static bool OpenFile(const DataDirectory& directory, const std::string& name);
};
