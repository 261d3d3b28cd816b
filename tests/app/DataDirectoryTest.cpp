// The data directory as start-up takes it: a directory of the user's own, or a link of the user's
// own to one. Root's client once took another user's directory, or another user's link to one of
// root's (/etc, say), as its own: it wrote its files there and changed the directory's mode.
#include "DataDirectory.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

void GiveTo(const fs::path& path, uid_t user)
{
    ASSERT_EQ(0, ::lchown(path.c_str(), user, user)) << path;
}

// A HOME with room for the data directory, and a directory elsewhere for links to lead to.
class DataDirectoryTest : public ::testing::Test {
protected:
    fs::path dataDirectory() const { return m_home.path() / ".Vantorel Vaduru"; }
    fs::path elsewhere() const { return m_elsewhere.path(); }

    TemporaryDirectory m_home{"data-directory-home"};
    TemporaryDirectory m_elsewhere{"data-directory-elsewhere"};
};

TEST_F(DataDirectoryTest, NewOrExistingDirectoryOfTheUsersIsOpenedForTheUserAlone)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& at)> make;
    } cases[] = {
        {"missing", [](const fs::path&) {}},
        {"open to group and others",
         [](const fs::path& at) {
             fs::create_directory(at);
             fs::permissions(at, fs::perms::all);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDirectory());
        c.make(dataDirectory());
        const DataDirectory data = DataDirectory::Open(dataDirectory().string());
        ASSERT_TRUE(data.IsOpen()) << data.Problem();
        EXPECT_EQ(S_IFDIR | S_IRWXU, ModeOf(dataDirectory()));
        EXPECT_EQ(dataDirectory().string(), data.Path());
        EXPECT_EQ((dataDirectory() / "x.log").string(), data.PathOf("x.log"));
    }
}

// A dotfile manager links the data directory to where it keeps it: the user's own link is
// followed, and what it leads to is used.
TEST_F(DataDirectoryTest, TheUsersOwnLinkToADirectoryOfTheUsersIsFollowed)
{
    fs::create_directory_symlink(elsewhere(), dataDirectory());
    const DataDirectory data = DataDirectory::Open(dataDirectory().string());
    ASSERT_TRUE(data.IsOpen()) << data.Problem();
    struct stat opened {};
    struct stat target {};
    ASSERT_EQ(0, ::fstat(data.Descriptor(), &opened));
    ASSERT_EQ(0, ::stat(elsewhere().c_str(), &target));
    EXPECT_EQ(target.st_ino, opened.st_ino);
}

// What is not the user's directory is refused, left as it is, and named with its owner.
TEST_F(DataDirectoryTest, AnythingButADirectoryOfTheUsersIsRefused)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& at)> make;
        std::string says;
    } cases[] = {
        {"a file", [](const fs::path& at) { std::ofstream(at) << "x"; }, " is a file, not a directory"},
        {"a link that leads nowhere",
         [this](const fs::path& at) { fs::create_directory_symlink(elsewhere() / "gone", at); },
         " is a link that leads to no directory (No such file or directory)"},
        {"a link to a file",
         [this](const fs::path& at) {
             std::ofstream(elsewhere() / "file") << "x";
             fs::create_symlink(elsewhere() / "file", at);
         },
         " is a link that leads to no directory (Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDirectory());
        c.make(dataDirectory());
        const DataDirectory data = DataDirectory::Open(dataDirectory().string());
        EXPECT_EQ(DataDirectory::State::Refused, data.GetState());
        EXPECT_EQ("the data directory " + dataDirectory().string() + c.says, data.Problem());
        EXPECT_EQ(-1, data.Descriptor());
    }
}

// Another user's directory, another user's link, and the user's own link to another user's
// directory: none is used, and no mode changes, not even that of a directory of the user's that
// another user's link leads to.
TEST_F(DataDirectoryTest, AnotherUsersDirectoryOrLinkIsRefusedAndLeftAsItIs)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a directory or a link to another user needs root";
    }
    const fs::path usersDirectory = elsewhere() / "nobody's";
    fs::create_directory(usersDirectory);
    GiveTo(usersDirectory, NOBODY);
    const fs::path rootsDirectory = elsewhere() / "root's";
    fs::create_directory(rootsDirectory);
    fs::permissions(rootsDirectory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const struct {
        const char* name;
        std::function<void(const fs::path& at)> make;
        std::string says;
    } cases[] = {
        {"another user's directory",
         [](const fs::path& at) {
             fs::create_directory(at);
             fs::permissions(at, fs::perms::all);
             GiveTo(at, NOBODY);
         },
         " is a directory that belongs to nobody, not to root"},
        {"another user's link to a directory of the user's",
         [&rootsDirectory](const fs::path& at) {
             fs::create_directory_symlink(rootsDirectory, at);
             GiveTo(at, NOBODY);
         },
         " is a link that belongs to nobody, not to root"},
        {"the user's link to another user's directory",
         [&usersDirectory](const fs::path& at) { fs::create_directory_symlink(usersDirectory, at); },
         " is a link to a directory that belongs to nobody, not to root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDirectory());
        c.make(dataDirectory());
        const mode_t before = ModeOf(dataDirectory());
        const DataDirectory data = DataDirectory::Open(dataDirectory().string());
        EXPECT_EQ(DataDirectory::State::Refused, data.GetState());
        EXPECT_EQ("the data directory " + dataDirectory().string() + c.says, data.Problem());
        EXPECT_EQ(before, ModeOf(dataDirectory()));
        EXPECT_EQ(S_IFDIR | 0755u, ModeOf(rootsDirectory));
        EXPECT_TRUE(fs::is_empty(rootsDirectory));
        EXPECT_TRUE(fs::is_empty(usersDirectory));
    }
}

TEST_F(DataDirectoryTest, MissingDirectoryThatCannotBeMadeOrIsNotToBeMadeIsMissing)
{
    const DataDirectory deeper = DataDirectory::Open((dataDirectory() / "deeper").string());
    EXPECT_EQ(DataDirectory::State::Missing, deeper.GetState());
    EXPECT_EQ("the directory " + dataDirectory().string() + " cannot be opened (No such file or directory)",
              deeper.Problem());
    EXPECT_EQ(DataDirectory::State::Missing, DataDirectory::OpenExisting(dataDirectory().string()).GetState());
    EXPECT_FALSE(fs::exists(fs::symlink_status(dataDirectory())));
}

// Whatever becomes of its path, the directory opened is the one used.
TEST_F(DataDirectoryTest, APathThroughTheDescriptorReachesTheDirectoryOpened)
{
    const DataDirectory data = DataDirectory::Open(dataDirectory().string());
    ASSERT_TRUE(data.IsOpen()) << data.Problem();
    fs::rename(dataDirectory(), m_home.path() / "moved");
    fs::create_directory(dataDirectory());
    std::ofstream(data.PathThroughDescriptor("note")) << "x";
    EXPECT_TRUE(fs::exists(m_home.path() / "moved" / "note"));
    EXPECT_TRUE(fs::is_empty(dataDirectory()));
}

}  // namespace
