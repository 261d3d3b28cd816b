#include "LogToStream.h"

#include "ControlCharacters.h"

#include <wx/datetime.h>
#include <wx/strconv.h>
#include <wx/txtstrm.h>

#include <cstdint>

LogToStream::LogToStream(wxOutputStream* stream) : m_stream(stream), m_lastMillis(wxGetLocalTimeMillis())
{
    // No record goes on to the previous target; DoLogRecord does not call the chaining base's,
    // which would hand it on unless told not to.
    PassMessages(false);
}

LogToStream::~LogToStream()
{
    m_stream->Sync();
    m_stream->Close();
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
    DoLogTextAtLevel(level, Format(level, msg, info));
    m_lastMillis = wxGetLocalTimeMillis();
}

void LogToStream::DoLogTextAtLevel(wxLogLevel, const wxString& msg)
{
    DoLogText(msg);
}

void LogToStream::DoLogText(const wxString& msg)
{
    wxTextOutputStream text(*m_stream, wxEOL_NATIVE, wxConvUTF8);
    text.WriteString(msg + "\n");
    m_stream->Sync();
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

wxString LogToStream::Format(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const
{
    const wxDateTime when(wxLongLong(info.timestampMS));
    return when.Format("%H:%M:%S:") +
           wxString::Format("%lu T:%lu ", ElapsedMillis(m_lastMillis, wxGetLocalTimeMillis()),
                            static_cast<unsigned long>(info.threadId)) +
           LevelTag(level) + RecordText(msg);
}
