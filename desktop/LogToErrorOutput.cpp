/*
 * Escapes each record's text through LogToStream::RecordText, then lets the error output base
 * write it as usual.
 */
#include "LogToErrorOutput.h"

#include "LogToStream.h"

LogToErrorOutput::LogToErrorOutput(FILE* output) : wxLogStderr(output) {}

void LogToErrorOutput::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    wxLogStderr::DoLogRecord(level, LogToStream::RecordText(msg), info);
}
