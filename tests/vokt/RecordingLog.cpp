/*
 * Captures every wxWidgets log record as a level and its UTF-8 text while the object lives. It
 * becomes the active target when constructed and restores the previous target when destroyed.
 * texts() filters the records by exact level.
 */
#include "RecordingLog.h"

RecordingLog::RecordingLog() : m_previous(wxLog::SetActiveTarget(this)) {}

RecordingLog::~RecordingLog()
{
    wxLog::SetActiveTarget(m_previous);
}

const std::vector<LogLine>& RecordingLog::records() const
{
    return m_records;
}

std::vector<std::string> RecordingLog::texts(wxLogLevel level) const
{
    std::vector<std::string> texts;
    for (const LogLine& record : m_records)
        if (record.level == level)
            texts.push_back(record.text);
    return texts;
}

void RecordingLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&)
{
    m_records.push_back({level, std::string(message.utf8_str())});
}
