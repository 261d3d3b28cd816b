// The run's log file: its name, its line format and what reaches it, without a display.
#include "DataDirectory.h"
#include "LogFile.h"
#include "LogFileName.h"
#include "LogToStream.h"
#include "RunLog.h"
#include "vantorelsignerapp.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/wfstream.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vantorel::testing::FileLines;
using vantorel::testing::FileText;
using vantorel::testing::Lines;
using vantorel::testing::LogFile;
using vantorel::testing::Records;
using vantorel::testing::TemporaryDirectory;

void Touch(const std::string& path)
{
    std::ofstream(path).put('x');
}

// Stands in for the target that was active before, such as the toolkit's own: keeps the texts of
// the records it gets until Flush shows them, as the toolkit's GUI log does in a dialog.
class EarlierTarget : public wxLog {
public:
    struct Seen {
        std::vector<std::string> kept;
        std::vector<std::string> shown;
        bool deleted = false;
    };

    explicit EarlierTarget(Seen& seen) : m_seen(seen) {}
    ~EarlierTarget() override { m_seen.deleted = true; }

    void Flush() override
    {
        m_seen.shown.insert(m_seen.shown.end(), m_seen.kept.begin(), m_seen.kept.end());
        m_seen.kept.clear();
    }

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        m_seen.kept.push_back(std::string(msg.utf8_str()));
    }

private:
    Seen& m_seen;
};

// The target a test makes active; at its end the test program's own comes back, and whatever
// target is active then is deleted.
class ActiveTarget {
public:
    explicit ActiveTarget(wxLog* target) : m_original(wxLog::SetActiveTarget(target)) {}
    ~ActiveTarget() { delete wxLog::SetActiveTarget(m_original); }
    ActiveTarget(const ActiveTarget&) = delete;
    ActiveTarget& operator=(const ActiveTarget&) = delete;

private:
    wxLog* m_original;
};

// A file stream that tells when it is deleted.
class WatchedFileStream : public wxFileOutputStream {
public:
    WatchedFileStream(const std::string& path, bool& deleted)
        : wxFileOutputStream(wxString::FromUTF8(path)), m_deleted(deleted)
    {
    }
    ~WatchedFileStream() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// The records that a target on the error output wrote, each without its time prefix
// ("Warning: text").
std::vector<std::string> ErrorOutputRecords(FILE* file)
{
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text.push_back(static_cast<char>(c));
    }
    std::vector<std::string> records;
    for (const std::string& line : Lines(text)) {
        const size_t at = line.find(": ");
        records.push_back(at == std::string::npos ? "<no time prefix> " + line : line.substr(at + 2));
    }
    return records;
}

// An error output of the test's own, and the toolkit's own target stood in for as the active
// one; the test program's own target comes back at the end.
struct LogTargets {
    LogTargets() : active(new EarlierTarget(toolkitSeen))
    {
        if (!errorOutput) {
            throw std::runtime_error("no temporary file for the error output");
        }
    }

    std::vector<std::string> errorOutputRecords() const { return ErrorOutputRecords(errorOutput.get()); }

    const std::unique_ptr<FILE, int (*)(FILE*)> errorOutput{std::tmpfile(), &std::fclose};
    EarlierTarget::Seen toolkitSeen;
    const ActiveTarget active;
};

// Takes the bytes it has room for and then no more, and says nothing about it.
class StreamThatFillsUp : public wxOutputStream {
public:
    explicit StreamThatFillsUp(size_t room) : m_room(room) {}

protected:
    size_t OnSysWrite(const void*, size_t size) override
    {
        const size_t taken = std::min(size, m_room);
        m_room -= taken;
        return taken;
    }

private:
    size_t m_room;
};

// A file stream on a disk that fills up in a record: the file takes the first records whole and
// half of the next, then the write fails and the stream complains as a file stream does.
class FileStreamThatFillsUp : public wxFileOutputStream {
public:
    FileStreamThatFillsUp(int fd, size_t wholeRecords) : wxFileOutputStream(fd), m_wholeRecords(wholeRecords) {}

protected:
    // A record is one write.
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        if (m_wholeRecords > 0) {
            --m_wholeRecords;
            return wxFileOutputStream::OnSysWrite(buffer, size);
        }
        if (!m_full) {
            m_full = true;
            return wxFileOutputStream::OnSysWrite(buffer, size / 2);
        }
        m_lasterror = wxSTREAM_WRITE_ERROR;
        wxLogSysError(ENOSPC, "can't write to file descriptor %d", GetFile()->fd());
        return 0;
    }

private:
    size_t m_wholeRecords;
    bool m_full = false;
};

// The client's log records through a target on a stream that fills up in the second; what reached
// the error output.
std::vector<std::string> LogIntoAFileThatFillsUp(FileStreamThatFillsUp* stream)
{
    LogTargets targets;
    RunLog::ToErrorOutput(targets.errorOutput.get());
    // The toolkit's clean-up deletes it.
    std::make_unique<LogToStream>(stream).release();
    wxLogMessage("%s", "a whole record");
    wxLogWarning("%s", "Link refused: it names the server https://other.example, which is not the configured one");
    std::thread([] { wxLogWarning("%s", "later, on another thread"); }).join();
    wxLog::FlushActive();
    delete wxLog::SetActiveTarget(nullptr);
    return targets.errorOutputRecords();
}

std::string FullDiskReason(int fd)
{
    return "Error: The log file could not be written (can't write to file descriptor " + std::to_string(fd) +
           " (error 28: No space left on device)): records go to the error output from now on.";
}

// Takes every byte, and complains through the active log target, as a file stream does, when it
// is closed.
class StreamThatCannotClose : public wxOutputStream {
public:
    bool Close() override
    {
        wxLogError("%s", "the stream cannot close");
        return false;
    }

protected:
    size_t OnSysWrite(const void*, size_t size) override { return size; }
};

TEST(LogFileName, ThreeStartsOnOneDayThenAFreedNumberIsReused)
{
    TemporaryDirectory directory("app-log-names-");
    const DataDirectory data = DataDirectory::Open(directory.path().string());
    std::vector<std::string> names;
    for (int start = 0; start < 3; ++start) {
        const std::string name = LogFileName::Choose(data, "2026-12-14");
        names.push_back(name);
        Touch((directory.path() / name).string());
    }
    EXPECT_EQ((std::vector<std::string>{"vantorel-signer-2026-12-14.log", "vantorel-signer-2026-12-14-1.log",
                                        "vantorel-signer-2026-12-14-2.log"}),
              names);
    std::filesystem::remove(directory.path() / "vantorel-signer-2026-12-14-1.log");
    EXPECT_EQ("vantorel-signer-2026-12-14-1.log", LogFileName::Choose(data, "2026-12-14"));
}

// A name that anything has is taken: a dangling link was once taken as free, and the file was
// created where it led.
TEST(LogFileName, ANameThatAnythingHasIsTaken)
{
    const TemporaryDirectory directory("app-log-names-");
    const std::filesystem::path elsewhere = directory.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> entries = {
        {"a link that leads nowhere",
         [&elsewhere](const std::filesystem::path& at) { std::filesystem::create_symlink(elsewhere / "gone", at); }},
        {"a link to a device",
         [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/null", at); }},
        {"a link to a directory",
         [&elsewhere](const std::filesystem::path& at) { std::filesystem::create_directory_symlink(elsewhere, at); }},
        {"a directory", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
        {"a FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(0, ::mkfifo(at.c_str(), 0600)); }},
    };
    for (const auto& [what, make] : entries) {
        SCOPED_TRACE(what);
        const TemporaryDirectory home("app-log-names-");
        const DataDirectory data = DataDirectory::Open(home.path().string());
        make(home.path() / "vantorel-signer-2026-12-14.log");
        EXPECT_EQ("vantorel-signer-2026-12-14-1.log", LogFileName::Choose(data, "2026-12-14"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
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

// Used as a caller that knows only its contract uses it: constructed on a stream, it is the
// active target; deleted, it gives the stream up and the earlier target is active again, having
// seen none of its records.
TEST(LogToStream, IsTheActiveTargetUntilItIsDeleted)
{
    const TemporaryDirectory directory("app-log-target-");
    const std::string path = (directory.path() / "run.log").string();
    EarlierTarget::Seen earlierSeen;
    auto* const earlier = new EarlierTarget(earlierSeen);
    const ActiveTarget active(earlier);
    bool streamDeleted = false;

    auto target = std::make_unique<LogToStream>(std::make_unique<WatchedFileStream>(path, streamDeleted).release());
    EXPECT_EQ(target.get(), wxLog::GetActiveTarget());
    wxLogWarning("%s", "into the stream");
    wxLog::FlushActive();
    EXPECT_EQ(std::vector<std::string>{"(W): into the stream"}, Records(FileLines(path)));

    target.reset();
    EXPECT_TRUE(streamDeleted);
    EXPECT_EQ(earlier, wxLog::GetActiveTarget());
    EXPECT_FALSE(earlierSeen.deleted);
    EXPECT_EQ(std::vector<std::string>{}, earlierSeen.kept);
    EXPECT_EQ(std::vector<std::string>{}, earlierSeen.shown);
}

// The client's log file over the error output, from start-up to the toolkit's clean-up at exit.
// When the file's target went, the toolkit's own target came back once and showed a record of the
// clean-up in a dialog that kept the process from ending.
TEST(RunLog, TheErrorOutputTakesOverWhenTheFileCloses)
{
    const TemporaryDirectory directory("app-run-log-");
    const std::string path = (directory.path() / "run.log").string();
    LogTargets targets;
    wxLogWarning("%s", "before the file");

    RunLog::ToErrorOutput(targets.errorOutput.get());
    EXPECT_EQ(std::vector<std::string>{"before the file"}, targets.toolkitSeen.shown);
    EXPECT_TRUE(targets.toolkitSeen.deleted);
    ASSERT_TRUE(RunLog::OpenFile(DataDirectory::Open(directory.path().string()), "run.log"));
    wxLogWarning("%s", "on the window's thread");
    std::thread([] { wxLogWarning("%s", "on another thread"); }).join();
    // As the client's exit does once the threads that log have ended.
    wxLog::FlushActive();
    // As the toolkit's clean-up does.
    delete wxLog::SetActiveTarget(nullptr);
    std::thread([] { wxLogWarning("%s", "later, on another thread"); }).join();
    wxLogWarning("%s", "later, on the window's thread");
    wxLog::FlushActive();

    EXPECT_EQ((std::vector<std::string>{"(W): on the window's thread", "(W): on another thread"}),
              Records(FileLines(path)));
    EXPECT_EQ((std::vector<std::string>{"Warning: later, on the window's thread", "Warning: later, on another thread"}),
              targets.errorOutputRecords());
}

// A directory where the file goes: the toolkit's own target, which would show the failure in a
// dialog that waits for a click, has shown what it held and gets nothing more; the error output
// names the file and keeps every record, those of the toolkit's clean-up among them.
TEST(RunLog, AFileThatCannotBeOpenedLeavesEveryRecordOnTheErrorOutput)
{
    const TemporaryDirectory directory("app-run-log-");
    const std::filesystem::path path = directory.path() / "run.log";
    std::filesystem::create_directory(path);
    LogTargets targets;
    wxLogWarning("%s", "before the file");

    RunLog::ToErrorOutput(targets.errorOutput.get());
    EXPECT_FALSE(RunLog::OpenFile(DataDirectory::Open(directory.path().string()), "run.log"));
    wxLogWarning("%s", "on the window's thread");
    std::thread([] { wxLogWarning("%s", "on another thread"); }).join();
    wxLog::FlushActive();
    delete wxLog::SetActiveTarget(nullptr);
    wxLogWarning("%s", "during the clean-up");

    EXPECT_EQ(std::vector<std::string>{"before the file"}, targets.toolkitSeen.shown);
    EXPECT_EQ(std::vector<std::string>{}, targets.toolkitSeen.kept);
    EXPECT_EQ((std::vector<std::string>{"Error: The log file " + path.string() +
                                            " cannot be opened (Is a directory): records go to the error output.",
                                        "Warning: on the window's thread", "Warning: on another thread",
                                        "Warning: during the clean-up"}),
              targets.errorOutputRecords());
}

// A stream that fails as a full disk makes it fail. A file stream logs its own failure to the
// active target, the very one that writes: that target wrote the complaint, failed again and
// complained again until the stack overflowed, at the first record. Now every record, of this
// thread and of others, goes to the error output after one that says why, and the client goes on.
TEST(RunLog, AStreamThatCannotBeWrittenHandsEveryRecordToTheErrorOutput)
{
    struct Failing {
        wxOutputStream* stream;
        std::string reason;
    };
    const std::vector<std::pair<const char*, std::function<Failing()>>> cases = {
        {"a full device through a file stream, which complains",
         [] {
             auto* const stream = new wxFileOutputStream("/dev/full");
             return Failing{stream, "can't write to file descriptor " + std::to_string(stream->GetFile()->fd()) +
                                        " (error 28: No space left on device)"};
         }},
        {"a stream that fills up in the middle of a record without a word",
         [] {
             return Failing{new StreamThatFillsUp(10), "the stream gave no reason"};
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        LogTargets targets;
        RunLog::ToErrorOutput(targets.errorOutput.get());
        const Failing failing = make();
        // The toolkit's clean-up deletes it.
        std::make_unique<LogToStream>(failing.stream).release();

        wxLogWarning("%s", "clear the screen \x1b[2J");
        std::thread([] {
            wxLogWarning("%s", wxString::FromUTF8("from another thread: fdp.\xE2\x80\xAE"
                                                  "exe"));
        }).join();
        wxLogError("%s", "two\nlines\n");
        wxLog::FlushActive();
        delete wxLog::SetActiveTarget(nullptr);

        EXPECT_EQ((std::vector<std::string>{"Error: The log file could not be written (" + failing.reason +
                                                "): records go to the error output from now on.",
                                            "Warning: clear the screen \\x1b[2J", "Error: two\\x0alines",
                                            "Warning: from another thread: fdp.\\u202eexe"}),
                  targets.errorOutputRecords());
    }
}

// A disk that fills in the middle of a record: the file kept the record's first part as its last
// line, cut, while the whole record went to the error output. Now the file is cut back to where the
// record started: it ends on a whole line, and each record stands whole in one place.
TEST(RunLog, AFileThatFillsUpInARecordEndsOnTheLastWholeRecord)
{
    const std::string earlierRun = "09:15:02:0 T:1 (M): an earlier run's record\n";
    struct Case {
        const char* name;
        // What the file held, and how it is opened.
        std::string before;
        int flags;
        size_t wholeRecords;
        std::vector<std::string> fileRecords;
        std::vector<std::string> errorOutputRecords;
    };
    const std::vector<Case> cases = {
        {"a new file, full in its second record", "", O_WRONLY | O_TRUNC, 1, {"(M): a whole record"}, {}},
        {"a file opened to append to, full in its first record",
         earlierRun,
         O_WRONLY | O_APPEND,
         0,
         {"(M): an earlier run's record"},
         {"a whole record"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TemporaryDirectory directory("app-run-log-");
        const std::string path = (directory.path() / "run.log").string();
        std::ofstream(path, std::ios::binary) << row.before;
        const int fd = ::open(path.c_str(), row.flags | O_CLOEXEC);
        ASSERT_LE(0, fd) << std::strerror(errno);

        const std::vector<std::string> errorOutput =
            LogIntoAFileThatFillsUp(new FileStreamThatFillsUp(fd, row.wholeRecords));

        const std::string text = FileText(path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ('\n', text.back());
        EXPECT_EQ(row.fileRecords, Records(Lines(text)));
        std::vector<std::string> expected = {FullDiskReason(fd)};
        expected.insert(expected.end(), row.errorOutputRecords.begin(), row.errorOutputRecords.end());
        expected.insert(expected.end(),
                        {"Warning: Link refused: it names the server https://other.example, which is not the "
                         "configured one",
                         "Warning: later, on another thread"});
        EXPECT_EQ(expected, errorOutput);
    }
}

// A file that may not shrink (a memory file sealed against it) keeps the part of the record whose
// write failed: the error output says so before the whole record, and goes on.
TEST(RunLog, AFileThatCannotBeCutBackSaysSoOnTheErrorOutput)
{
    const int fd = ::memfd_create("run.log", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_LE(0, fd) << std::strerror(errno);
    ASSERT_EQ(0, ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK)) << std::strerror(errno);
    // Still open once the stream has closed its descriptor.
    std::ifstream file("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    ASSERT_TRUE(file.is_open());

    const std::vector<std::string> errorOutput = LogIntoAFileThatFillsUp(new FileStreamThatFillsUp(fd, 1));

    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<std::string> fileLines = Lines(text.str());
    ASSERT_EQ(2u, fileLines.size());
    EXPECT_NE('\n', text.str().back());
    EXPECT_EQ("(M): a whole record", Records(fileLines).front());
    EXPECT_EQ((std::vector<std::string>{FullDiskReason(fd),
                                        "Warning: The log file ends on part of the next record, which could not be "
                                        "cut off (Operation not permitted).",
                                        "Warning: Link refused: it names the server https://other.example, which is "
                                        "not the configured one",
                                        "Warning: later, on another thread"}),
              errorOutput);
}

// The toolkit's clean-up makes no target active before it deletes the file's: a complaint of the
// stream as it closes went to one made on demand, and was lost.
TEST(RunLog, AStreamThatCannotBeClosedSaysSoOnTheErrorOutput)
{
    LogTargets targets;
    RunLog::ToErrorOutput(targets.errorOutput.get());
    wxLog* const errorOutputTarget = wxLog::GetActiveTarget();
    std::make_unique<LogToStream>(new StreamThatCannotClose).release();
    wxLogWarning("%s", "into the stream");

    delete wxLog::SetActiveTarget(nullptr);

    EXPECT_EQ(errorOutputTarget, wxLog::GetActiveTarget());
    EXPECT_EQ((std::vector<std::string>{"Error: The log file could not be written (the stream cannot close): records "
                                        "go to the error output from now on."}),
              targets.errorOutputRecords());
}

// The target beneath the file's writes to the error output, read in a terminal or a session log:
// texts from links and servers reach it as they reach the file, escaped.
TEST(LogToErrorOutput, ControlCharactersInARecordAreEscaped)
{
    const std::vector<std::pair<wxString, std::string>> cases = {
        {"escape \x1b]0;title\x07 and \x1b[31mred", "Warning: escape \\x1b]0;title\\x07 and \\x1b[31mred"},
        {wxString::FromUTF8("server evil.example\xE2\x80\xAE"
                            "lpmaxe.doog"),
         "Warning: server evil.example\\u202elpmaxe.doog"},
        {"api=x\n12:00:00: Error: forged", "Warning: api=x\\x0a12:00:00: Error: forged"},
        {"closing line breaks\r\n\n", "Warning: closing line breaks"},
    };
    LogTargets targets;
    RunLog::ToErrorOutput(targets.errorOutput.get());
    std::vector<std::string> expected;
    for (const auto& [text, record] : cases) {
        wxLogWarning("%s", text);
        expected.push_back(record);
    }
    EXPECT_EQ(expected, targets.errorOutputRecords());
}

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
        {wxString::FromUTF8("fdp.\xE2\x80\xAE"
                            "exe"),
         "(W): fdp.\\u202eexe"},
        // Invisible: the Arabic letter mark, zero-width space, non-joiner, joiner, word joiner
        // and the byte order mark; the hair space beside them is visible and stays.
        {wxString::FromUTF8("a\xD8\x9C"
                            "b\xE2\x80\x8B"
                            "c\xE2\x80\x8C"
                            "d\xE2\x80\x8D"
                            "e\xE2\x81\xA0"
                            "f\xEF\xBB\xBF"
                            "g\xE2\x80\x8A"
                            "h"),
         "(W): a\\u061cb\\u200bc\\u200cd\\u200de\\u2060f\\ufeffg\xE2\x80\x8A"
         "h"},
        {wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                            "e 100% \\ kept"),
         "(W): Gr\xC3\xBC\xC3\x9F"
         "e 100% \\ kept"},
    };
    std::vector<std::string> expected;
    for (const auto& [text, record] : cases) {
        wxLogWarning("%s", text);
        expected.push_back(record);
    }
    EXPECT_EQ(expected, Records(lines()));
}

// Texts written with a closing line break, as some of the toolkit's and the libraries' are, end
// their record there; a line break inside a record stays escaped.
TEST_F(LogFile, ClosingLineBreaksEndTheRecord)
{
    const std::vector<std::pair<wxString, std::string>> cases = {
        {wxString::Format("Error loading file %s\n", "/home/user/ca.pem"), "(E): Error loading file /home/user/ca.pem"},
        {"windows line end\r\n", "(E): windows line end"},
        {"several\n\r\n\n", "(E): several"},
        {"two\nlines\n", "(E): two\\x0alines"},
        {"carriage return alone\r", "(E): carriage return alone\\x0d"},
        {"ends in a blank line\n \n", "(E): ends in a blank line\\x0a "},
        {"\n", "(E): "},
    };
    std::vector<std::string> expected;
    for (const auto& [text, record] : cases) {
        wxLogError("%s", text);
        expected.push_back(record);
    }
    EXPECT_EQ(expected, Records(lines()));
}

TEST_F(LogFile, Utf8WithoutByteOrderMark)
{
    wxLogMessage("%s", wxString::FromUTF8("Grüße"));
    const std::string text = content();
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE("\xEF\xBB\xBF", text.substr(0, 3));
    EXPECT_NE(std::string::npos, text.find("Gr\xC3\xBC\xC3\x9F"
                                           "e\n"));
}

}  // namespace
