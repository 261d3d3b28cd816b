#include "RunLog.h"

#include "LogToStream.h"

#include <wx/log.h>

void RunLog::Open(std::unique_ptr<wxOutputStream> stream, FILE* errorOutput)
{
    // Records from before the file are shown as they would have been.
    wxLog::FlushActive();
    delete wxLog::SetActiveTarget(std::make_unique<wxLogStderr>(errorOutput).release());
    // The new target makes itself the active one and remembers the error output's.
    std::make_unique<LogToStream>(stream.release()).release();
}
