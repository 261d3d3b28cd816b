#include "RunLog.h"

#include "DataDirectory.h"
#include "LogToErrorOutput.h"
#include "LogToStream.h"
#include "PrivateFiles.h"

#include <wx/log.h>

#include <memory>

void RunLog::ToErrorOutput(FILE* errorOutput)
{
    // Records from before are shown as they would have been.
    wxLog::FlushActive();
    delete wxLog::SetActiveTarget(std::make_unique<LogToErrorOutput>(errorOutput).release());
}

bool RunLog::OpenFile(const DataDirectory& directory, const std::string& name)
{
    wxString reason;
    std::unique_ptr<wxFileOutputStream> stream = PrivateFiles::OpenForWriting(directory, name, reason);
    if (!stream) {
        wxLogError("The log file %s cannot be opened (%s): records go to the error output.",
                   wxString::FromUTF8(directory.PathOf(name)), reason);
        // Stands where the file's target would, so that the toolkit's clean-up deletes it and not
        // the error output's: the records of the clean-up still go there.
        std::make_unique<wxLogChain>(nullptr).release();
        return false;
    }
    // The new target makes itself the active one and remembers the error output's.
    std::make_unique<LogToStream>(stream.release()).release();
    return true;
}
