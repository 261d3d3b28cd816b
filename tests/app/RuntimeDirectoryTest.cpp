#include "runtimedirectory.h"
#include "singleinstance.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantorel::testing::TemporaryDirectory;

constexpr uid_t NOBODY = 65534;
const std::string DATA_DIRECTORY = "/home/someone/.Vantorel Vaduru";

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path;
    return status.st_mode;
}

// A directory named so that its path has the given length.
fs::path DirectoryOfLength(const fs::path& base, std::size_t length)
{
    const std::size_t nameLength = length - base.string().size() - 1;
    const fs::path directory = base / std::string(nameLength, 'r');
    fs::create_directory(directory);
    fs::permissions(directory, fs::perms::owner_all);
    return directory;
}

// The places a start may find in XDG_RUNTIME_DIR, and where its socket goes then.
class RuntimeDirectoryChoice : public ::testing::Test {
protected:
    std::string fallback() const
    {
        return RuntimeDirectory::FallbackDirectory(DATA_DIRECTORY, m_fallbackBase.path().string());
    }

    std::string choose(const char* xdgRuntimeDir) const
    {
        return RuntimeDirectory::Choose(xdgRuntimeDir, DATA_DIRECTORY, m_fallbackBase.path().string());
    }

    TemporaryDirectory m_fallbackBase{"rt-fallback"};
    TemporaryDirectory m_runtime{"rt-xdg"};
};

TEST_F(RuntimeDirectoryChoice, UsesTheUsersRuntimeDirectoryOnlyWhenItIsPrivateAndShort)
{
    const fs::path groupWritable = m_runtime.path() / "group";
    fs::create_directory(groupWritable);
    fs::permissions(groupWritable, fs::perms::owner_all | fs::perms::group_all);
    const fs::path notADirectory = m_runtime.path() / "file";
    std::ofstream(notADirectory) << "x";
    const std::string usable = m_runtime.path().string();
    const std::string tooLong = DirectoryOfLength(m_runtime.path(), 100).string();

    const struct {
        const char* name;
        std::optional<std::string> xdg;
        std::string chosen;
    } cases[] = {
        {"unset", std::nullopt, fallback()},
        {"empty", std::string(), fallback()},
        {"relative", std::string("run/user"), fallback()},
        {"not a directory", notADirectory.string(), fallback()},
        {"writable by the group", groupWritable.string(), fallback()},
        {"socket path would not fit", tooLong, fallback()},
        {"private and short", usable, usable + "/vantorel-signer"},
    };
    for (const auto& c : cases) {
        const std::string chosen = choose(c.xdg ? c.xdg->c_str() : nullptr);
        EXPECT_EQ(c.chosen, chosen) << c.name;
        EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(chosen)) << c.name;
        EXPECT_FALSE(RuntimeDirectory::SocketPath(chosen).empty()) << c.name;
    }
}

// One client per data directory, as when the lock lived there: clients of two homes of one
// user (tests side by side, for one) do not take each other's links.
TEST(RuntimeDirectoryFallback, OneShortNamePerDataDirectory)
{
    const std::string prefix = "/tmp/vantorel-signer-" + std::to_string(::getuid()) + "-";
    const std::string deep = "/" + std::string(300, 'h') + "/.Vantorel Vaduru";
    const std::string fallback = RuntimeDirectory::FallbackDirectory(DATA_DIRECTORY, "/tmp");
    EXPECT_EQ(0u, fallback.rfind(prefix, 0)) << fallback;
    EXPECT_EQ(prefix.size() + 16, fallback.size()) << fallback;
    EXPECT_EQ(fallback, RuntimeDirectory::FallbackDirectory(DATA_DIRECTORY, "/tmp"));
    EXPECT_NE(fallback, RuntimeDirectory::FallbackDirectory(DATA_DIRECTORY + "2", "/tmp"));
    EXPECT_EQ(fallback.size(), RuntimeDirectory::FallbackDirectory(deep, "/tmp").size());
    EXPECT_FALSE(RuntimeDirectory::SocketPath(RuntimeDirectory::FallbackDirectory(deep, "/tmp")).empty());
}

TEST_F(RuntimeDirectoryChoice, ExistingDirectoryOfTheUsersIsTightened)
{
    fs::create_directory(fallback());
    fs::permissions(fallback(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(fallback(), choose(nullptr));
    EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(fallback()));
}

// Someone who made the fallback name first (a link to a place of theirs, or a directory of
// theirs) gets no socket of the user's: there is no single instance then, but no leak either.
TEST_F(RuntimeDirectoryChoice, FallbackNameTakenByALinkIsRefused)
{
    fs::create_directory_symlink(m_runtime.path(), fallback());
    EXPECT_EQ("", choose(nullptr));
    EXPECT_FALSE(RuntimeDirectory::MakePrivate(fallback()));
}

TEST_F(RuntimeDirectoryChoice, FallbackNameTakenByAnotherUserIsRefused)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a directory to another user needs root";
    }
    fs::create_directory(fallback());
    fs::permissions(fallback(), fs::perms::owner_all);
    ASSERT_EQ(0, ::chown(fallback().c_str(), NOBODY, NOBODY));
    EXPECT_EQ("", choose(nullptr));
}

TEST(RuntimeDirectorySocketPath, NeverTruncated)
{
    // sun_path holds 108 bytes with the terminating NUL; "/launch-url.sock" takes 16.
    EXPECT_FALSE(RuntimeDirectory::SocketPath("/" + std::string(90, 'd')).empty());
    EXPECT_TRUE(RuntimeDirectory::SocketPath("/" + std::string(91, 'd')).empty());
    EXPECT_TRUE(RuntimeDirectory::SocketPath("/" + std::string(300, 'd')).empty());
}

// A long HOME (no runtime directory) or a long runtime directory once made the client bind an
// abstract name, which any local user can connect to. The socket must be a file in a private
// directory.
TEST_F(RuntimeDirectoryChoice, LongPathsStillGiveASocketFileInAPrivateDirectory)
{
    const std::string longRuntime = DirectoryOfLength(m_runtime.path(), 200).string();
    const std::string longHome = "/" + std::string(200, 'h') + "/.Vantorel Vaduru";
    const struct {
        const char* name;
        const char* xdg;
        std::string dataDirectory;
    } cases[] = {
        {"long runtime directory", longRuntime.c_str(), DATA_DIRECTORY},
        {"long home, no runtime directory", nullptr, longHome},
    };
    for (const auto& c : cases) {
        const std::string directory = RuntimeDirectory::Choose(c.xdg, c.dataDirectory, m_fallbackBase.path().string());
        ASSERT_EQ(RuntimeDirectory::FallbackDirectory(c.dataDirectory, m_fallbackBase.path().string()), directory)
            << c.name;
        SingleInstance instance(directory);
        ASSERT_FALSE(instance.IsAnotherRunning()) << c.name;
        ASSERT_TRUE(instance.ListenForLaunchUrls([](const std::string&, const std::shared_ptr<LinkVerdict>&) {}));

        EXPECT_TRUE(S_ISSOCK(ModeOf(RuntimeDirectory::SocketPath(directory)))) << c.name;
        EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(directory)) << c.name;
        // The kernel's list of Unix sockets shows abstract names with a leading '@'.
        bool listed = false;
        std::ifstream sockets("/proc/net/unix");
        for (std::string line; std::getline(sockets, line);) {
            if (line.find(m_runtime.path().string()) != std::string::npos ||
                line.find(m_fallbackBase.path().string()) != std::string::npos ||
                line.find("hhhhhhhh") != std::string::npos) {
                EXPECT_EQ(std::string::npos, line.find('@')) << "abstract socket: " << line;
                listed = listed || line.find(RuntimeDirectory::SocketPath(directory)) != std::string::npos;
            }
        }
        EXPECT_TRUE(listed) << c.name;
    }
}

}  // namespace
