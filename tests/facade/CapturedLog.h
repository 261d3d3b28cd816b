#pragma once

#include <wx/log.h>

#include <string>
#include <utility>
#include <vector>

// Collects every log record, debug level included, while it is alive.
class CapturedLog : public wxLog {
public:
    CapturedLog();
    ~CapturedLog() override;

    const std::vector<std::pair<wxLogLevel, std::string>>& records() const { return m_records; }
    bool contains(wxLogLevel level, const std::string& text) const;
    std::size_t count(const std::string& text) const;
    bool mentions(const std::string& fragment) const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    std::vector<std::pair<wxLogLevel, std::string>> m_records;
    wxLog* m_previous;
    wxLogLevel m_previousLevel;
};
