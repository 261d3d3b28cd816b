#include "RecordingLog.h"

RecordingLog::RecordingLog() : previous_(wxLog::SetActiveTarget(this)) {}

RecordingLog::~RecordingLog()
{
    wxLog::SetActiveTarget(previous_);
}

const std::vector<LogLine>& RecordingLog::records() const
{
    return records_;
}

std::vector<std::string> RecordingLog::texts(wxLogLevel level) const
{
    std::vector<std::string> texts;
    for (const LogLine& record : records_)
        if (record.level == level)
            texts.push_back(record.text);
    return texts;
}

void RecordingLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&)
{
    records_.push_back({level, std::string(message.utf8_str())});
}
