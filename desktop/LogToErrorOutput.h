#pragma once

#include <wx/log.h>

#include <cstdio>

// A log target that writes each record to the error output as the toolkit's own error output
// target does, with the record's text escaped as the log file escapes it: it takes the records
// when there is no log file, and they carry texts from links and servers that must not reach a
// terminal or a session log as they are.
class LogToErrorOutput : public wxLogStderr {
public:
    explicit LogToErrorOutput(FILE* output = stderr);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
};
