/*
 * Creates a uniquely named directory with mkdtemp under a base chosen by BaseDirectory, and
 * removes it with all its content on destruction. For Reach::EVERY_USER, each directory on the
 * base's real path must be passable by others; otherwise the standard temporary directory is used
 * as is.
 */
#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace vantorel::testing {

namespace {

namespace fs = std::filesystem;

// Whether every directory from the root down to this one lets every user pass.
bool EveryUserPasses(const fs::path& directory)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(directory, error);
    if (error) {
        return false;
    }
    fs::path walked;
    for (const fs::path& part : resolved) {
        walked /= part;
        struct stat status {};
        // A component fails when it cannot be stat'ed, is not a directory, or lacks the execute
        // bit for others, which is what lets another user pass through it.
        if (::stat(walked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
    }
    return true;
}

fs::path BaseDirectory(TemporaryDirectory::Reach reach)
{
    const fs::path chosen = fs::temp_directory_path();
    if (reach == TemporaryDirectory::Reach::OWNER || EveryUserPasses(chosen)) {
        return chosen;
    }
    // P_tmpdir, the C library's default temporary directory, is tried when the environment's
    // choice is closed to others.
    if (EveryUserPasses(P_tmpdir)) {
        return P_tmpdir;
    }
    throw std::runtime_error("no temporary directory that every user can pass through: neither " + chosen.string() +
                             " nor " P_tmpdir);
}

}  // namespace

TemporaryDirectory::TemporaryDirectory(const std::string& prefix, Reach reach)
{
    std::string pattern = (BaseDirectory(reach) / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create temporary directory " + pattern + ": " + std::strerror(errno));
    }
    m_path = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace vantorel::testing
