#pragma once

#include <wx/log.h>

#include <string>
#include <vector>

struct LogLine {
    wxLogLevel level;
    std::string text;
};

// Log target that keeps every record; active while it lives, the previous target restored after.
class RecordingLog : public wxLog {
public:
    RecordingLog();
    ~RecordingLog() override;
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    const std::vector<LogLine>& records() const;
    std::vector<std::string> texts(wxLogLevel level) const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    std::vector<LogLine> m_records;
};
