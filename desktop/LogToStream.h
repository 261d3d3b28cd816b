#pragma once

#include <wx/log.h>
#include <wx/longlong.h>
#include <wx/stream.h>

#include <memory>

// The application's only log target: one UTF-8 line per record, synced at once, in the format
// "%H:%M:%S:" "<ms since previous record> T:<thread id> " "<level tag>" text. Records are not
// passed on to the previous target. Records carry texts from links and servers, so control
// characters in a record's text are escaped: no text can start a line that passes for a record.
class LogToStream : public wxLogInterposer {
public:
    // Takes ownership of the stream and becomes the active log target.
    explicit LogToStream(wxOutputStream* stream);
    ~LogToStream() override;

    // Milliseconds between two local-time readings, modulo 2^32 (a clock going back wraps).
    static unsigned long ElapsedMillis(wxLongLong previous, wxLongLong now);
    // "(E): " and so on; empty for Status and for levels above Trace.
    static wxString LevelTag(wxLogLevel level);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
    void DoLogText(const wxString& msg) override;

private:
    wxString Format(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const;

    std::unique_ptr<wxOutputStream> m_stream;
    wxLongLong m_lastMillis;
};
