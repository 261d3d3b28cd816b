/*
 * Helpers that read a test's log file back and strip each line's time-and-thread prefix, plus a
 * fixture that points the run's log at a file in a temporary directory of its own. Records rests
 * on AfterPrefix, which checks fixed positions with SkipDigits; content and lines flush the active
 * target first, so buffered records are in the file when it is read.
 */
#include "LogFile.h"

#include <wx/log.h>
#include <wx/wfstream.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace vantorel::testing {

namespace {

// Returns the index just past a run of digits starting at at, or npos when there is no digit
// there, at the end of text included.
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
    // Example "09:15:02:0 T:1 (M): x": at 0, 3 and 6 two digits are followed by a colon.
    for (const size_t at : {size_t{0}, size_t{3}, size_t{6}}) {
        if (SkipDigits(line, at) != at + 2 || line[at + 2] != ':') {
            return bad;
        }
    }
    // Milliseconds take any number of digits: "0" ends at 10, " T:" fills 10 to 12, thread "1"
    // ends at 14, line[14] is a space, and the record starts at 15.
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

}  // namespace

std::vector<std::string> Records(const std::vector<std::string>& lines)
{
    std::vector<std::string> records;
    for (const auto& line : lines) {
        records.push_back(AfterPrefix(line));
    }
    return records;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each '\n' but keeps a '\r'; a closing '\n' adds no empty last line.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> FileLines(const std::string& path)
{
    return Lines(FileText(path));
}

void LogFile::SetUp()
{
    // The target is given the stream, and deleting the target deletes the stream with it.
    m_target =
        std::make_unique<LogToStream>(std::make_unique<wxFileOutputStream>(wxString::FromUTF8(path())).release());
}

LogFile::~LogFile()
{
    // Flushing first writes buffered records while the target still holds the file.
    wxLog::FlushActive();
    m_target.reset();
}

std::string LogFile::path() const
{
    return (m_directory.path() / "run.log").string();
}

std::string LogFile::content()
{
    wxLog::FlushActive();
    return FileText(path());
}

std::vector<std::string> LogFile::lines()
{
    return Lines(content());
}

}  // namespace vantorel::testing
