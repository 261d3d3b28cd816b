#include "CapturedLog.h"

#include <algorithm>

CapturedLog::CapturedLog() : m_previous(wxLog::SetActiveTarget(this)), m_previousLevel(wxLog::GetLogLevel())
{
    wxLog::SetLogLevel(wxLOG_Max);
}

CapturedLog::~CapturedLog()
{
    wxLog::SetLogLevel(m_previousLevel);
    wxLog::SetActiveTarget(m_previous);
}

bool CapturedLog::contains(wxLogLevel level, const std::string& text) const
{
    return std::find(m_records.begin(), m_records.end(), std::make_pair(level, text)) != m_records.end();
}

std::size_t CapturedLog::count(const std::string& text) const
{
    return static_cast<std::size_t>(
        std::count_if(m_records.begin(), m_records.end(), [&](const auto& record) { return record.second == text; }));
}

bool CapturedLog::mentions(const std::string& fragment) const
{
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const auto& record) { return record.second.find(fragment) != std::string::npos; });
}

void CapturedLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&)
{
    m_records.emplace_back(level, std::string(message.utf8_str()));
}
