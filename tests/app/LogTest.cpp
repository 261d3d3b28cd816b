#include "logfilename.h"
#include "logtostream.h"
#include "vantorelsignerapp.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/wfstream.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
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

size_t SkipDigits(const std::string& text, size_t at)
{
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at > start ? at : std::string::npos;
}

// The text after the "%H:%M:%S:<ms> T:<thread id> " prefix of a log line; "<bad prefix>" when
// the prefix does not have that form.
std::string AfterPrefix(const std::string& line)
{
    const std::string bad = "<bad prefix>";
    for (size_t at : {0, 3, 6}) {
        if (SkipDigits(line, at) != at + 2 || line[at + 2] != ':') {
            return bad;
        }
    }
    size_t at = SkipDigits(line, 9);
    if (at == std::string::npos || line.compare(at, 3, " T:") != 0) {
        return bad;
    }
    at = SkipDigits(line, at + 3);
    if (at == std::string::npos || at >= line.size() || line[at] != ' ') {
        return bad;
    }
    return line.substr(at + 1);
}

std::vector<std::string> Records(const std::vector<std::string>& lines)
{
    std::vector<std::string> records;
    for (const auto& line : lines) {
        records.push_back(AfterPrefix(line));
    }
    return records;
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
    EXPECT_EQ((std::vector<std::string>{"(W): 100%d done", "status line", "(M): Vantorel Vaduru V1.4 starting..."}),
              Records(lines()));
}

// Texts from links and servers reach records: none of them may start a line of its own or
// turn the rest of its line around.
TEST_F(LogFile, ControlCharactersInARecordAreEscaped)
{
    const std::vector<std::pair<wxString, std::string>> cases = {
        {"api=x\n12:00:00:0 T:1 (E): forged", "(W): api=x\\x0a12:00:00:0 T:1 (E): forged"},
        {"carriage\rreturn", "(W): carriage\\x0dreturn"},
        {"tab\tand escape \x1b[31m", "(W): tab\\x09and escape \\x1b[31m"},
        {wxString::FromUTF8("next line \xC2\x85 here"), "(W): next line \\x85 here"},
        {wxString::FromUTF8("separator \xE2\x80\xA8 here"), "(W): separator \\u2028 here"},
        {wxString::FromUTF8("fdp.\xE2\x80\xAE" "exe"), "(W): fdp.\\u202eexe"},
        {wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e 100% \\ kept"), "(W): Gr\xC3\xBC\xC3\x9F" "e 100% \\ kept"},
    };
    std::vector<std::string> expected;
    for (const auto& [text, record] : cases) {
        wxLogWarning("%s", text);
        expected.push_back(record);
    }
    EXPECT_EQ(expected, Records(lines()));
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
    EXPECT_EQ((std::vector<std::string>{"(I): between levels", "(I): information", "(W): warning 50%s kept",
                                        "(E): error"}),
              Records(lines()));
}

TEST_F(LogFile, FormattedVariant)
{
    VantorelVaduru& app = wxGetApp();
    app.log(30, "slot %lu, rv 0x%lx", 7ul, 0xA0ul);
    app.log(30, "%s", "");
    app.log(30, "%s", std::string(2048, 'x').c_str());
    app.log(30, "%s", std::string(2047, 'y').c_str());
    EXPECT_EQ((std::vector<std::string>{"(I): slot 7, rv 0xa0", "(E): log printbuf too small.",
                                        "(E): log printbuf too small.", "(I): " + std::string(2047, 'y')}),
              Records(lines()));
}

}  // namespace
