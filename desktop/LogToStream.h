#pragma once

#include <wx/log.h>
#include <wx/longlong.h>
#include <wx/stream.h>

#include <functional>
#include <memory>

// A log target that writes one UTF-8 line per record to a stream, synced at once, in the format
// "%H:%M:%S:" "<ms since previous record> T:<thread id> " "<level tag>" text. It makes itself the
// active target and remembers the previous one, which comes back when it goes; while the stream
// works no record is passed on to that one (the toolkit's own would show it in a dialog). Records
// carry texts from links and servers, so control characters in a record's text are escaped (a
// record's closing line breaks are dropped first): no text can start a line that passes for a
// record. Once the stream fails (a full disk), every record goes to the previous target instead,
// after one there that says why: none is lost, and the client goes on. A file stream's regular
// file is cut back to its last whole record then, so that it holds whole lines only and the
// record whose write failed stands in one place, whole.
class LogToStream : public wxLogInterposer {
public:
    // Takes ownership of the stream and becomes the active log target.
    explicit LogToStream(wxOutputStream* stream);
    // Syncs, closes and deletes the stream; the base then makes the previous target active again.
    ~LogToStream() override;

    // Milliseconds between two local-time readings, modulo 2^32 (a clock going back wraps).
    static unsigned long ElapsedMillis(wxLongLong previous, wxLongLong now);
    // "(E): " and so on; empty for Status and for levels above Trace.
    static wxString LevelTag(wxLogLevel level);
    // The text as a record shows it: without the line breaks that end it ("\n", "\r\n"), and
    // with every control character that remains escaped.
    static wxString RecordText(const wxString& msg);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
    void DoLogText(const wxString& msg) override;

private:
    wxString Format(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const;
    // Runs a step on the stream (a write, a sync, a close); false when it failed or the stream
    // complained meanwhile.
    bool OnStream(const std::function<bool()>& step);
    // From now on records go to the previous target, after one there that says why.
    void GiveUpTheStream();
    // Where the next record starts: the size of the stream's file; -1 for a stream that cannot be
    // cut back.
    wxFileOffset RecordStart() const;
    // Cuts off what reached the file of a record that failed; says so when the part stays.
    void CutBackTo(wxFileOffset recordStart) const;
    // A record of this target's own for the previous target.
    void Say(wxLogLevel level, const wxString& text) const;
    void PassOn(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) const;

    std::unique_ptr<wxOutputStream> m_stream;
    // The descriptor of the stream's file when that is a regular file of a file stream, which can
    // be cut back; -1 otherwise (a device, a pipe, a stream of another kind).
    const int m_regularFile;
    wxLongLong m_lastMillis;
    // A step on the stream is running: a record that arrives now is the stream's own complaint
    // (a file stream logs its failures to the active target, this one), never one to write.
    bool m_onStream = false;
    // What the stream said in its first complaint; empty while it said nothing.
    wxString m_complaint;
    bool m_failed = false;
};
