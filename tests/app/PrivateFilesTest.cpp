#include "PrivateFiles.h"
#include "ServerUrlSetting.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/fileconf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantorel::testing::TemporaryDirectory;

constexpr mode_t OWNER_ONLY_DIRECTORY = S_IFDIR | S_IRWXU;
constexpr mode_t OWNER_ONLY_FILE = S_IFREG | S_IRUSR | S_IWUSR;
constexpr mode_t SHARED_DIRECTORY = 0755;
constexpr mode_t SHARED_FILE = 0644;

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

void MakeShared(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(0, ::chmod(path.c_str(), mode)) << path;
}

// The files of the data directory under the most open umask there is.
class PrivateFilesTest : public ::testing::Test {
protected:
    PrivateFilesTest() : m_previousUmask(::umask(0)) {}
    ~PrivateFilesTest() override { ::umask(m_previousUmask); }

    fs::path dataDirectory() const { return m_home.path() / "data"; }

    mode_t m_previousUmask;
    TemporaryDirectory m_home{"private-files"};
};

TEST_F(PrivateFilesTest, NewDataDirectoryIsTheUsersAlone)
{
    ASSERT_TRUE(PrivateFiles::PrepareDirectory(wxString::FromUTF8(dataDirectory().string())));
    EXPECT_EQ(OWNER_ONLY_DIRECTORY, ModeOf(dataDirectory()));
}

TEST_F(PrivateFilesTest, ExistingDataDirectoryIsTightened)
{
    fs::create_directory(dataDirectory());
    MakeShared(dataDirectory(), SHARED_DIRECTORY);
    ASSERT_TRUE(PrivateFiles::PrepareDirectory(wxString::FromUTF8(dataDirectory().string())));
    EXPECT_EQ(OWNER_ONLY_DIRECTORY, ModeOf(dataDirectory()));
}

TEST_F(PrivateFilesTest, DataDirectoryOfAnotherUserIsLeftAsItIs)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a directory to another user needs root";
    }
    fs::create_directory(dataDirectory());
    MakeShared(dataDirectory(), SHARED_DIRECTORY);
    ASSERT_EQ(0, ::chown(dataDirectory().c_str(), 65534, 65534));
    EXPECT_TRUE(PrivateFiles::PrepareDirectory(wxString::FromUTF8(dataDirectory().string())));
    EXPECT_EQ(S_IFDIR | SHARED_DIRECTORY, ModeOf(dataDirectory()));
}

TEST_F(PrivateFilesTest, MissingParentIsAFailure)
{
    EXPECT_FALSE(PrivateFiles::PrepareDirectory(wxString::FromUTF8((dataDirectory() / "deeper").string())));
}

TEST_F(PrivateFilesTest, LogFileIsCreatedForTheUserAlone)
{
    const fs::path fresh = m_home.path() / "fresh.log";
    const fs::path existing = m_home.path() / "existing.log";
    std::ofstream(existing) << "an earlier run";
    MakeShared(existing, SHARED_FILE);
    for (const fs::path& path : {fresh, existing}) {
        wxString reason;
        auto stream = PrivateFiles::OpenForWriting(wxString::FromUTF8(path.string()), reason);
        ASSERT_TRUE(stream && stream->IsOk()) << path << ": " << reason;
        stream->Write("line\n", 5);
        stream->Close();
        EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(path)) << path;
        EXPECT_EQ("line\n", Read(path)) << path;
    }
}

TEST_F(PrivateFilesTest, ConfigurationIsWrittenForTheUserAlone)
{
    const fs::path file(std::string(
        wxFileConfig::GetLocalFileName(wxTheApp->GetAppName(), wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR)
            .utf8_str()));
    fs::remove(file);
    ASSERT_TRUE(ServerUrlSetting::Write("https://first.example"));
    EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(file));

    MakeShared(file, SHARED_FILE);
    ASSERT_TRUE(ServerUrlSetting::Write("https://second.example"));
    EXPECT_EQ(OWNER_ONLY_FILE, ModeOf(file));
    EXPECT_EQ("https://second.example", ServerUrlSetting::Read("unset"));
}

}  // namespace
