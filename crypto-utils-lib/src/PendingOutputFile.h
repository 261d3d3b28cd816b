#pragma once

#include "OpenSslOwners.h"

#include <string>

// An output file that appears under its name only when committed. It is written to a new
// file beside the target and renamed over it at the end, so a failed or interrupted writer
// leaves neither a partial file nor a damaged earlier one; an uncommitted file is removed.
class PendingOutputFile {
public:
    PendingOutputFile() = default;
    ~PendingOutputFile();
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;

    // Creates the file that is written in place of path; mode is "wb" or "w".
    bool open(const std::string& path, const char* mode);
    BIO* bio() const noexcept { return m_bio.get(); }
    // Flushes and closes the file and puts it in place of path.
    bool commit();

private:
    void discard() noexcept;

    std::string m_path;
    std::string m_pendingPath;
    BioPtr m_bio;
};
