#include "LogToStream.h"

#include "ControlCharacters.h"

#include <wx/datetime.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

int RegularFileOf(wxOutputStream* stream)
{
    auto* const fileStream = dynamic_cast<wxFileOutputStream*>(stream);
    if (fileStream == nullptr || !fileStream->IsOk()) {
        return -1;
    }
    const int fd = fileStream->GetFile()->fd();
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fd : -1;
}

wxFileOffset FileSizeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : wxInvalidOffset;
}

}  // namespace

LogToStream::LogToStream(wxOutputStream* stream)
    : m_stream(stream), m_regularFile(RegularFileOf(stream)), m_lastMillis(wxGetLocalTimeMillis())
{
    // No record goes on to the previous target; DoLogRecord does not call the chaining base's,
    // which would hand it on unless told not to.
    PassMessages(false);
}

LogToStream::~LogToStream()
{
    // The stream's complaints as it closes come here, whatever target is active now (the
    // toolkit's clean-up has made none active, and one would be made on demand): the base makes
    // the previous target active next in any case.
    wxLog::SetActiveTarget(this);
    const bool closed = OnStream([this] {
        m_stream->Sync();
        const bool done = m_stream->Close();
        m_stream.reset();
        return done;
    });
    if (!closed) {
        GiveUpTheStream();
    }
}

unsigned long LogToStream::ElapsedMillis(wxLongLong previous, wxLongLong now)
{
    const auto previous32 = static_cast<std::uint32_t>(previous.GetValue());
    const auto now32 = static_cast<std::uint32_t>(now.GetValue());
    return static_cast<std::uint32_t>(now32 - previous32);
}

wxString LogToStream::LevelTag(wxLogLevel level)
{
    switch (level) {
    case wxLOG_Error:
        return "(E): ";
    case wxLOG_Warning:
        return "(W): ";
    case wxLOG_Message:
        return "(M): ";
    case wxLOG_Info:
        return "(I): ";
    case wxLOG_Debug:
        return "(D): ";
    case wxLOG_Trace:
        return "(T): ";
    default:
        return wxString();
    }
}

void LogToStream::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    if (m_onStream) {
        // Writing it would fail again and complain again, without end.
        if (m_complaint.empty()) {
            m_complaint = msg;
        }
        return;
    }
    if (!m_failed) {
        DoLogTextAtLevel(level, Format(level, msg, info));
        m_lastMillis = wxGetLocalTimeMillis();
    }
    // Once the stream has failed; the record whose write failed goes there too.
    if (m_failed) {
        PassOn(level, msg, info);
    }
}

void LogToStream::DoLogTextAtLevel(wxLogLevel, const wxString& msg)
{
    DoLogText(msg);
}

void LogToStream::DoLogText(const wxString& msg)
{
    // The converted bytes may be the string's own: it outlives them.
    const wxString text = msg + "\n";
    const wxScopedCharBuffer line = text.utf8_str();
    const wxFileOffset start = RecordStart();
    const bool written = OnStream([this, &line] {
        if (!m_stream->WriteAll(line.data(), line.length())) {
            return false;
        }
        m_stream->Sync();
        return m_stream->IsOk();
    });
    if (!written) {
        GiveUpTheStream();
        CutBackTo(start);
    }
}

wxString LogToStream::RecordText(const wxString& msg)
{
    wxString text = msg;
    while (text.EndsWith("\n")) {
        text.RemoveLast();
        if (text.EndsWith("\r")) {
            text.RemoveLast();
        }
    }
    return ControlCharacters::Escape(text);
}

bool LogToStream::OnStream(const std::function<bool()>& step)
{
    m_onStream = true;
    const bool done = step();
    m_onStream = false;
    return done && m_complaint.empty();
}

void LogToStream::GiveUpTheStream()
{
    if (m_failed) {
        return;
    }
    m_failed = true;
    const wxString reason = m_complaint.empty() ? wxString("the stream gave no reason") : m_complaint;
    Say(wxLOG_Error,
        wxString::Format("The log file could not be written (%s): records go to the error output from now on.",
                         reason));
}

wxFileOffset LogToStream::RecordStart() const
{
    // The file's size, not a count of the bytes written nor the descriptor's offset: a file opened
    // to append may hold lines from before, and its offset stays at 0 until the first write.
    return m_regularFile < 0 ? wxInvalidOffset : FileSizeOf(m_regularFile);
}

void LogToStream::CutBackTo(wxFileOffset recordStart) const
{
    if (recordStart == wxInvalidOffset || FileSizeOf(m_regularFile) <= recordStart) {
        return;
    }
    if (::ftruncate(m_regularFile, recordStart) != 0) {
        const int error = errno;
        Say(wxLOG_Warning,
            wxString::Format("The log file ends on part of the next record, which could not be cut off (%s).",
                             wxSysErrorMsgStr(static_cast<unsigned long>(error))));
    }
}

void LogToStream::Say(wxLogLevel level, const wxString& text) const
{
    wxLogRecordInfo info(__FILE__, __LINE__, __func__, wxLOG_COMPONENT);
    info.timestampMS = wxGetUTCTimeMillis().GetValue();
    PassOn(level, text, info);
}

void LogToStream::PassOn(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const
{
    wxLog* const previous = GetOldLog();
    if (previous != nullptr) {
        previous->LogRecord(level, msg, info);
    }
}

wxString LogToStream::Format(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const
{
    const wxDateTime when(wxLongLong(info.timestampMS));
    return when.Format("%H:%M:%S:") +
           wxString::Format("%lu T:%lu ", ElapsedMillis(m_lastMillis, wxGetLocalTimeMillis()),
                            static_cast<unsigned long>(info.threadId)) +
           LevelTag(level) + RecordText(msg);
}
