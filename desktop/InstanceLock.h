#pragma once

#include "UniqueFd.h"

#include <sys/types.h>

#include <optional>
#include <string>

class DataDirectory;

// What makes one process the user's only client: an exclusive lock on a file in the private data
// directory, which every start finds whatever its environment. The holder writes into the same
// file where it takes links, so that a start that cannot take the lock finds the holder's socket
// wherever the holder's own environment put it.
class InstanceLock {
public:
    // The holder's record: its process and the path of its socket, empty when it takes no links.
    struct Holder {
        pid_t pid = 0;
        std::string socketPath;

        bool operator==(const Holder& other) const { return pid == other.pid && socketPath == other.socketPath; }
    };

    // Opens the lock file, created when missing: a regular file of the user's with one link,
    // readable by others. Any other entry of that name is replaced by one, unless a process holds
    // its lock: a client of another user (an older version's, as root with the user's HOME) may
    // hold one, and a file of the user's own that a process holds is the running client's lock
    // with more links, opened to read its record. The file is reached through the data
    // directory's descriptor.
    explicit InstanceLock(const DataDirectory& dataDirectory);

    // False when there is no lock file to lock: nothing can make this start the only client then.
    bool IsUsable() const { return static_cast<bool>(m_file); }
    // Why there is none; empty while there is one.
    const std::string& Problem() const { return m_problem; }
    // Takes the lock when no process holds it, and clears the record an earlier holder left.
    // Where the name has gone to another file meanwhile, that file is opened and tried instead;
    // it may leave the lock unusable. A file opened to read the record only is opened anew before
    // it is taken, so that the record can be written.
    bool TryTake();

    // The holder's record, once the holder has written it whole.
    std::optional<Holder> ReadHolder() const;
    // As the holder: records where this process takes links (empty: nowhere).
    bool Publish(const std::string& socketPath);

    // The record as it stands in the file: "<pid>\n<socket path>\n". Anything else, a record
    // still being written among it, is none.
    static std::optional<Holder> ParseRecord(const std::string& bytes);
    static std::string FormatRecord(const Holder& holder);

private:
    // Opens the file that has the lock file's name, or replaces what has it (see the constructor).
    void Open();
    // True while the name refers to the locked file, a lock file still.
    bool HoldsTheNamedFile() const;

    std::string m_path;
    UniqueFd m_directory;
    UniqueFd m_file;
    std::string m_problem;
    bool m_taken = false;
};
