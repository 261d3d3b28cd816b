#pragma once

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace vantorel::testing {

// A small tmpfs of a test's own, for a full disk that no other program shares; unmounted when the
// test lets it go. Mounting needs root.
class TmpfsMount {
public:
    // size as mount takes it, such as "512k"; inodes, where given, bounds the number of files,
    // directories and links, the root directory among them.
    explicit TmpfsMount(const std::string& size, std::optional<unsigned> inodes = std::nullopt);
    ~TmpfsMount();

    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // 0 once mounted; the mount's errno otherwise.
    int mountError() const { return m_mountError; }
    const std::filesystem::path& path() const { return m_point.path(); }
    // Takes every byte that is left with a file that grows until the file system refuses more;
    // false when it stopped for another reason.
    bool fill() const;

private:
    TemporaryDirectory m_point{"tmpfs-"};
    int m_mountError = 0;
};

}  // namespace vantorel::testing

// Skips the test, saying why, where this process may not mount the tmpfs (it is not root, or the
// machine refuses), and fails it where the mount failed for another reason.
#define VANTOREL_SKIP_UNLESS_MOUNTED(disk)                                                                             \
    do {                                                                                                               \
        if ((disk).mountError() == EPERM) {                                                                            \
            GTEST_SKIP() << "mounting a tmpfs needs root, on a machine that lets it: " << std::strerror(EPERM);        \
        }                                                                                                              \
        ASSERT_EQ(0, (disk).mountError()) << std::strerror((disk).mountError());                                       \
    } while (false)
