#include "DataDirectory.h"
#include "LaunchMessage.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "SingleInstancePrinter.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantorel::testing::TemporaryDirectory;

constexpr uid_t NOBODY = 65534;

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

// The places a start may find in XDG_RUNTIME_DIR, and where its socket goes then; without a
// usable runtime directory, the private data directory holds it.
class RuntimeDirectoryChoice : public ::testing::Test {
protected:
    std::string fallback() const { return m_data.path().string() + "/run"; }

    std::string choose(const char* xdgRuntimeDir) const
    {
        return RuntimeDirectory::Choose(xdgRuntimeDir, DataDirectory::Open(m_data.path().string()));
    }

    TemporaryDirectory m_data{"rt-data"};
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
        EXPECT_FALSE(RuntimeDirectory::SocketPath(chosen, m_data.path().string()).empty()) << c.name;
    }
}

// Without a runtime directory the lock and socket once lived under a predictable name in /tmp,
// where another user could take the name first and so switch single-instance off.
TEST_F(RuntimeDirectoryChoice, WithoutARuntimeDirectoryNothingGoesToASharedPlace)
{
    const std::string chosen = choose(nullptr);
    EXPECT_EQ(0u, chosen.rfind(m_data.path().string() + "/", 0)) << chosen;
    EXPECT_EQ(std::string::npos, chosen.find("/tmp/vantorel-signer-")) << chosen;
}

TEST_F(RuntimeDirectoryChoice, ExistingDirectoryOfTheUsersIsTightened)
{
    fs::create_directory(fallback());
    fs::permissions(fallback(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(fallback(), choose(nullptr));
    EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(fallback()));
}

// A link, a dangling link or a file in the directory's place (or a directory of someone else's)
// gets no socket of the user's: the client then takes no links, but nothing leaks either.
TEST_F(RuntimeDirectoryChoice, DirectoryTakenByALinkOrAFileIsRefused)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"link", [this](const fs::path& at) { fs::create_directory_symlink(m_runtime.path(), at); }},
        {"dangling link", [this](const fs::path& at) { fs::create_directory_symlink(m_runtime.path() / "gone", at); }},
        {"file", [](const fs::path& at) { std::ofstream(at) << "x"; }},
    };
    for (const auto& c : cases) {
        fs::remove(fallback());
        c.make(fallback());
        EXPECT_EQ("", choose(nullptr)) << c.name;
        EXPECT_FALSE(RuntimeDirectory::MakePrivate(fallback())) << c.name;
    }
}

TEST_F(RuntimeDirectoryChoice, DirectoryOfAnotherUserIsRefused)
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
    // sun_path holds 108 bytes with the terminating NUL; "/launch-<16 hex digits>.sock" takes 29.
    const std::string data = "/home/user/.Vantorel Vaduru";
    EXPECT_FALSE(RuntimeDirectory::SocketPath("/" + std::string(77, 'd'), data).empty());
    EXPECT_TRUE(RuntimeDirectory::SocketPath("/" + std::string(78, 'd'), data).empty());
    EXPECT_TRUE(RuntimeDirectory::SocketPath("/" + std::string(300, 'd'), data).empty());
}

// Two data directories (two HOMEs of one user) may share the runtime directory, never a socket.
TEST(RuntimeDirectorySocketPath, NamedAfterTheDataDirectory)
{
    const std::string first =
        RuntimeDirectory::SocketPath("/run/user/1000/vantorel-signer", "/home/a/.Vantorel Vaduru");
    const std::string second =
        RuntimeDirectory::SocketPath("/run/user/1000/vantorel-signer", "/home/b/.Vantorel Vaduru");
    EXPECT_NE(first, second);
    EXPECT_EQ(first, RuntimeDirectory::SocketPath("/run/user/1000/vantorel-signer", "/home/a/.Vantorel Vaduru"));
}

// One data directory gives one name however its path is written: through a link, with "." or
// "..". A relative path once gave the same name to the directories it named from different
// working directories.
TEST(RuntimeDirectorySocketPath, NamedAfterTheDirectoryNotTheWayItIsWritten)
{
    const TemporaryDirectory base("socket-name");
    fs::create_directory(base.path() / "data");
    fs::create_directory(base.path() / "other");
    fs::create_directory_symlink(base.path() / "data", base.path() / "link");
    const std::string sockets = "/run/user/1000/vantorel-signer";
    const std::string named = RuntimeDirectory::SocketPath(sockets, (base.path() / "data").string());
    for (const fs::path& same :
         {base.path() / "link", base.path() / "data" / ".", base.path() / "link" / ".." / "data"}) {
        EXPECT_EQ(named, RuntimeDirectory::SocketPath(sockets, same.string())) << same;
    }
    EXPECT_NE(named, RuntimeDirectory::SocketPath(sockets, (base.path() / "other").string()));
}

// A long runtime directory once made the client bind an abstract name, which any local user can
// connect to. The socket must be a file in a private directory.
TEST_F(RuntimeDirectoryChoice, LongRuntimeDirectoryStillGivesASocketFileInAPrivateDirectory)
{
    const std::string longRuntime = DirectoryOfLength(m_runtime.path(), 200).string();
    const std::string directory = choose(longRuntime.c_str());
    ASSERT_EQ(fallback(), directory);
    SingleInstance instance(DataDirectory::Open(m_data.path().string()));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, instance.ClaimOrHandOver(std::string(), error));
    ASSERT_EQ(SingleInstance::Listening::Started, instance.ListenForLaunchUrls(directory, [](const std::string&) {
        return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::TAKEN);
    }));

    const std::string socket = RuntimeDirectory::SocketPath(directory, m_data.path().string());
    EXPECT_TRUE(S_ISSOCK(ModeOf(socket)));
    EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(directory));
    // The kernel's list of Unix sockets shows abstract names with a leading '@'; the socket is
    // bound by a path through its directory's descriptor, and shows with its name.
    const std::string name = fs::path(socket).filename().string();
    bool listed = false;
    std::ifstream sockets("/proc/net/unix");
    for (std::string line; std::getline(sockets, line);) {
        if (line.find(m_runtime.path().string()) != std::string::npos ||
            line.find(m_data.path().string()) != std::string::npos || line.find(name) != std::string::npos) {
            EXPECT_EQ(std::string::npos, line.find('@')) << "abstract socket: " << line;
            listed =
                listed || (line.find(name) != std::string::npos && line.find(" /proc/self/fd/") != std::string::npos);
        }
    }
    EXPECT_TRUE(listed);
}

// A data directory too deep for a socket path keeps the lock, so later starts still find the
// client and start nothing of their own, but it binds no socket anywhere else.
TEST_F(RuntimeDirectoryChoice, DataDirectoryTooDeepForASocketKeepsTheLockAndBindsNothing)
{
    const std::string deepData = DirectoryOfLength(m_data.path(), 150).string();
    const std::string directory = RuntimeDirectory::Choose(nullptr, DataDirectory::Open(deepData));
    ASSERT_EQ(deepData + "/run", directory);
    EXPECT_TRUE(RuntimeDirectory::SocketPath(directory, deepData).empty());

    SingleInstance running(DataDirectory::Open(deepData));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, running.ClaimOrHandOver(std::string(), error));
    EXPECT_EQ(SingleInstance::Listening::PathTooLong, running.ListenForLaunchUrls(directory, [](const std::string&) {
        return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::TAKEN);
    }));

    SingleInstance later(DataDirectory::Open(deepData));
    EXPECT_EQ(SingleInstance::Claim::Unreachable, later.ClaimOrHandOver("vantorel-signer://sign?token=a&jwt=b", error));
    EXPECT_TRUE(fs::is_empty(directory)) << "nothing is bound in the directory";
}

}  // namespace
