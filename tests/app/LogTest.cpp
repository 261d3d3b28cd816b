#include "logfilename.h"
#include "logtostream.h"
#include "vantorelsignerapp.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/wfstream.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vantorel::testing::TemporaryDirectory;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

void Touch(const std::string& path)
{
    std::ofstream(path).put('x');
}

TEST(LogFileName, ThreeStartsOnOneDayThenAFreedNumberIsReused)
{
    TemporaryDirectory directory("app-log-names-");
    const wxString dir = wxString::FromUTF8(directory.path().string());
    std::vector<std::string> names;
    for (int start = 0; start < 3; ++start) {
        const wxString path = LogFileName::Choose(dir, "2026-12-14");
        names.push_back(std::filesystem::path(std::string(path.utf8_str())).filename());
        Touch(std::string(path.utf8_str()));
    }
    EXPECT_EQ((std::vector<std::string>{"vantorel-signer-2026-12-14.log", "vantorel-signer-2026-12-14-1.log",
                                        "vantorel-signer-2026-12-14-2.log"}),
              names);
    std::filesystem::remove(directory.path() / "vantorel-signer-2026-12-14-1.log");
    EXPECT_EQ((directory.path() / "vantorel-signer-2026-12-14-1.log").string(),
              std::string(LogFileName::Choose(dir, "2026-12-14").utf8_str()));
}

TEST(LogToStream, MillisecondColumnWrapsLikeUnsigned32Bit)
{
    EXPECT_EQ(15ul, LogToStream::ElapsedMillis(wxLongLong(1000), wxLongLong(1015)));
    EXPECT_EQ(4294967295ul, LogToStream::ElapsedMillis(wxLongLong(1001), wxLongLong(1000)));
    EXPECT_EQ(5ul, LogToStream::ElapsedMillis(wxLongLong(0xFFFFFFFEll), wxLongLong(0x100000003ll)));
}

TEST(LogToStream, LevelTags)
{
    const std::vector<std::pair<wxLogLevel, wxString>> tags = {
        {wxLOG_Error, "(E): "}, {wxLOG_Warning, "(W): "}, {wxLOG_Message, "(M): "}, {wxLOG_Status, ""},
        {wxLOG_Info, "(I): "},  {wxLOG_Debug, "(D): "},   {wxLOG_Trace, "(T): "},   {wxLOG_Trace + 1, ""}};
    for (const auto& [level, tag] : tags) {
        EXPECT_EQ(tag, LogToStream::LevelTag(level)) << "level " << level;
    }
}

// The run's log target on a file of this test; the previous target comes back at the end.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_target = std::make_unique<LogToStream>(
            std::make_unique<wxFileOutputStream>(wxString::FromUTF8(path())).release());
    }

    std::string path() const { return (m_directory.path() / "run.log").string(); }

    std::vector<std::string> lines()
    {
        wxLog::FlushActive();
        return Lines(ReadFile(path()));
    }

    TemporaryDirectory m_directory{"app-log-"};
    std::unique_ptr<LogToStream> m_target;
};

TEST_F(LogFile, LineFormatAndTags)
{
    wxLogWarning("%s", "100%d done");
    wxLogStatus("%s", "status line");
    wxLogMessage("%s V%s starting...", APP_NAME, "1.4");
    const auto written = lines();
    ASSERT_EQ(3u, written.size());
    const std::regex prefix(R"(^\d\d:\d\d:\d\d:\d+ T:\d+ )");
    EXPECT_TRUE(std::regex_search(written[0], prefix)) << written[0];
    EXPECT_TRUE(std::regex_search(written[0], std::regex(R"( T:\d+ \(W\): 100%d done$)"))) << written[0];
    EXPECT_TRUE(std::regex_search(written[1], std::regex(R"( T:\d+ status line$)"))) << written[1];
    EXPECT_TRUE(std::regex_search(written[2], std::regex(R"(\(M\): Vantorel Vaduru V1\.4 starting\.\.\.$)")));
}

TEST_F(LogFile, Utf8WithoutByteOrderMark)
{
    wxLogMessage("%s", wxString::FromUTF8("Grüße"));
    const std::string text = ReadFile(path());
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE("\xEF\xBB\xBF", text.substr(0, 3));
    EXPECT_NE(std::string::npos, text.find("Gr\xC3\xBC\xC3\x9F"
                                           "e\n"));
}

TEST_F(LogFile, TokenLayerLevels)
{
    VantorelVaduru& app = wxGetApp();
    app.log(20, std::string("below information"));
    app.log(10, std::string("trace at the default level"));
    app.log(35, std::string("between levels"));
    app.log(30, std::string("information"));
    app.log(40, std::string("warning 50%s kept"));
    app.log(50, std::string("error"));
    const auto written = lines();
    ASSERT_EQ(4u, written.size());
    EXPECT_TRUE(std::regex_search(written[0], std::regex(R"(\(I\): between levels$)")));
    EXPECT_TRUE(std::regex_search(written[1], std::regex(R"(\(I\): information$)")));
    EXPECT_TRUE(std::regex_search(written[2], std::regex(R"(\(W\): warning 50%s kept$)")));
    EXPECT_TRUE(std::regex_search(written[3], std::regex(R"(\(E\): error$)")));
}

TEST_F(LogFile, FormattedVariant)
{
    VantorelVaduru& app = wxGetApp();
    app.log(30, "slot %lu, rv 0x%lx", 7ul, 0xA0ul);
    app.log(30, "%s", "");
    app.log(30, "%s", std::string(2048, 'x').c_str());
    app.log(30, "%s", std::string(2047, 'y').c_str());
    const auto written = lines();
    ASSERT_EQ(4u, written.size());
    EXPECT_TRUE(std::regex_search(written[0], std::regex(R"(\(I\): slot 7, rv 0xa0$)")));
    EXPECT_TRUE(std::regex_search(written[1], std::regex(R"(\(E\): log printbuf too small\.$)")));
    EXPECT_TRUE(std::regex_search(written[2], std::regex(R"(\(E\): log printbuf too small\.$)")));
    EXPECT_TRUE(std::regex_search(written[3], std::regex(R"(\(I\): y{2047}$)")));
}

}  // namespace
