/*
 * Checks that the files the client writes come out readable and writable by the user alone, even
 * under a umask of zero, so that no mode can come from the umask. The log tests open a
 * DataDirectory in a temporary home and inspect modes with stat. The settings tests find the
 * settings file through wxFileConfig. Whatever already stands at a name (a link, a FIFO, a device
 * or another user's file) must be refused with a given reason and left with its mode and size. A
 * dangling link must not get its target created. A failed settings write must return false with
 * its reason.
 */
#include "DataDirectory.h"
#include "PrivateFiles.h"
#include "ServerUrlSetting.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantorel::testing::TemporaryDirectory;

// The mode as stat reports it: the regular-file type bits plus owner read and write, with nothing
// for group or others, so comparing with st_mode also checks the file type.
constexpr mode_t OWNER_ONLY_FILE = S_IFREG | S_IRUSR | S_IWUSR;
constexpr mode_t SHARED_FILE = 0644;
// A user and group id other than root's, used only in the tests that run as root to give a file to
// someone else.
constexpr uid_t OTHER_USER = 65534;

// A failed stat is recorded as a test failure and the zeroed mode is returned, so a missing file
// fails the caller's comparison instead of stopping the test.
mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path;
    return status.st_mode;
}

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// An ASSERT here returns only from this helper; the calling test goes on, with the failure
// recorded.
void MakeShared(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(0, ::chmod(path.c_str(), mode)) << path;
}

// The path that wxFileConfig would use for the application's local file in its own subdirectory;
// it is the file whose mode the settings tests check.
fs::path SettingsFile()
{
    return fs::path(std::string(
        wxFileConfig::GetLocalFileName(wxTheApp->GetAppName(), wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR)
            .utf8_str()));
}

// The files of the data directory under the most open umask there is.
class PrivateFilesTest : public ::testing::Test {
protected:
    // umask returns the mask it replaces, and the destructor puts it back; with a mask of zero, an
    // owner-only mode must come from the code under test.
    PrivateFilesTest() : m_previousUmask(::umask(0)) {}
    ~PrivateFilesTest() override { ::umask(m_previousUmask); }

    fs::path dataDirectory() const { return m_home.path() / "data"; }

    mode_t m_previousUmask;
    TemporaryDirectory m_home{"private-files"};
    // Holds link targets outside the data directory, so following a link would show up there.
    TemporaryDirectory m_elsewhere{"private-files-elsewhere"};
};

TEST_F(PrivateFilesTest, LogFileIsCreatedForTheUserAlone)
{
    const DataDirectory data = DataDirectory::Open(dataDirectory().string());
    // The second pass of the loop then checks that a file already shared as 0644 is brought down
    // to the owner alone, not only a fresh one.
    std::ofstream(dataDirectory() / "existing.log") << "an earlier run";
    MakeShared(dataDirectory() / "existing.log", SHARED_FILE);
    for (const std::string name : {"fresh.log", "existing.log"}) {
        wxString reason;
        auto stream = PrivateFiles::OpenForWriting(data, name, reason);
        ASSERT_TRUE(stream && stream->IsOk()) << name << ": " << reason;
        stream->Write("line\n", 5);
        stream->Close();
        EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(dataDirectory() / name)) << name;
        EXPECT_EQ("line\n", Read(dataDirectory() / name)) << name;
    }
}

// Whatever else has the name is neither opened, followed, emptied nor given a mode: a link that
// leads nowhere once had the file created where it led, and a link to a device had the device
// emptied and made the user's alone.
class PrivateFilesInTheWay : public PrivateFilesTest {
protected:
    struct Entry {
        const char* name;
        std::function<void(const fs::path& at)> make;
        const char* reason;
    };

    fs::path target() const { return m_elsewhere.path() / "target"; }

    void expectLeftAsItIs(const Entry& entry)
    {
        SCOPED_TRACE(entry.name);
        // Each entry starts from an empty data directory and no target, so no entry sees what the
        // one before it left.
        fs::remove_all(dataDirectory());
        fs::remove(target());
        const DataDirectory data = DataDirectory::Open(dataDirectory().string());
        const fs::path path = dataDirectory() / "run.log";
        entry.make(path);
        struct stat before {};
        // stat follows links, so a dangling link gives false, and the only check left is that its
        // target was not created.
        const bool leadsSomewhere = ::stat(path.c_str(), &before) == 0;

        wxString reason;
        EXPECT_FALSE(PrivateFiles::OpenForWriting(data, "run.log", reason));
        EXPECT_EQ(entry.reason, reason);
        PrivateFiles::Tighten(data, "run.log");
        // is_symlink comes first because exists follows the link and is false for a dangling one.
        EXPECT_TRUE(fs::is_symlink(path) || fs::exists(path));
        if (leadsSomewhere) {
            struct stat after {};
            ASSERT_EQ(0, ::stat(path.c_str(), &after));
            EXPECT_EQ(before.st_mode, after.st_mode);
            EXPECT_EQ(before.st_size, after.st_size);
        } else {
            EXPECT_FALSE(fs::exists(target()));
        }
    }
};

TEST_F(PrivateFilesInTheWay, LinksAndFifosAreLeftAsTheyAre)
{
    const Entry entries[] = {
        {"a link that leads nowhere", [this](const fs::path& at) { fs::create_symlink(target(), at); },
         "it is a link, which is never followed"},
        {"a link to a file",
         [this](const fs::path& at) {
             std::ofstream(target()) << "kept";
             MakeShared(target(), SHARED_FILE);
             fs::create_symlink(target(), at);
         },
         "it is a link, which is never followed"},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(0, ::mkfifo(at.c_str(), SHARED_FILE)); },
         "it is no regular file of the user's own"},
    };
    for (const Entry& entry : entries) {
        expectLeftAsItIs(entry);
    }
}

TEST_F(PrivateFilesInTheWay, DevicesAndOtherUsersFilesAreLeftAsTheyAre)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a device or giving a file to another user needs root";
    }
    const Entry entries[] = {
        {"a link to a device",
         [this](const fs::path& at) {
             ASSERT_EQ(0, ::mknod(target().c_str(), S_IFCHR | 0666, ::makedev(1, 3)));
             fs::create_symlink(target(), at);
         },
         "it is a link, which is never followed"},
        {"another user's file",
         [](const fs::path& at) {
             std::ofstream(at) << "kept";
             MakeShared(at, SHARED_FILE);
             // Only root may give the file away; once it does, the file belongs to someone else
             // though its content and mode are unchanged.
             ASSERT_EQ(0, ::chown(at.c_str(), OTHER_USER, OTHER_USER));
         },
         "it is no regular file of the user's own"},
    };
    for (const Entry& entry : entries) {
        expectLeftAsItIs(entry);
    }
}

TEST_F(PrivateFilesTest, ConfigurationIsWrittenForTheUserAlone)
{
    const fs::path file = SettingsFile();
    // Removed so that the first write has to create the file.
    fs::remove(file);
    wxString reason;
    ASSERT_TRUE(ServerUrlSetting::Write("https://first.example", reason)) << reason;
    EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(file));

    // Widened so that the second write has to tighten a file that already exists.
    MakeShared(file, SHARED_FILE);
    ASSERT_TRUE(ServerUrlSetting::Write("https://second.example", reason)) << reason;
    EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(file));
    EXPECT_EQ("https://second.example", ServerUrlSetting::Read("unset"));
}

// A link in the settings file's place is not read, and a write puts the user's file in its place:
// what it led to keeps its content and its mode.
TEST_F(PrivateFilesTest, ALinkInPlaceOfTheSettingsIsNeitherReadNorFollowed)
{
    const fs::path file = SettingsFile();
    const fs::path planted = m_elsewhere.path() / "planted.conf";
    std::ofstream(planted) << "[Connection]\nServerURL=https://planted.example\n";
    MakeShared(planted, SHARED_FILE);
    fs::create_directories(file.parent_path());
    fs::remove(file);
    fs::create_symlink(planted, file);

    // The link is not read: Read returns its default instead of the planted URL.
    EXPECT_EQ("unset", ServerUrlSetting::Read("unset"));
    wxString reason;
    ASSERT_TRUE(ServerUrlSetting::Write("https://mine.example", reason)) << reason;
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(file));
    EXPECT_EQ("https://mine.example", ServerUrlSetting::Read("unset"));
    EXPECT_EQ("[Connection]\nServerURL=https://planted.example\n", Read(planted));
    EXPECT_EQ(S_IFREG | SHARED_FILE, ModeOf(planted));
    fs::remove(file);
}

// A write that fails says so, and why: the settings once reported success whatever became of
// them.
TEST_F(PrivateFilesTest, ASettingThatCannotBeWrittenSaysWhy)
{
    const fs::path file = SettingsFile();
    fs::remove(file);
    // A directory with content stands where the settings file goes, so it cannot be replaced.
    fs::create_directories(file);
    std::ofstream(file / "content") << "x";
    wxString reason;
    EXPECT_FALSE(ServerUrlSetting::Write("https://mine.example", reason));
    EXPECT_EQ(file.string() + " cannot be replaced by the settings file (Is a directory)", reason);
    // Removed so that later tests find no directory in the settings file's place.
    fs::remove_all(file);
}

}  // namespace
