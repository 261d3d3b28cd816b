#pragma once

#include <filesystem>
#include <string>

namespace vantorel::testing {

// A fresh private (0700) directory under the system temp dir, removed with its content on
// destruction.
class TemporaryDirectory {
public:
    // Who must be able to pass through the directories above it. TMPDIR may be a directory that
    // only its owner can enter (libpam-tmpdir gives each user one): what a child of another uid
    // must reach (its program, HOME or socket) then goes under the system's temporary directory.
    enum class Reach { OWNER, EVERY_USER };

    explicit TemporaryDirectory(const std::string& prefix, Reach reach = Reach::OWNER);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace vantorel::testing
