#include "CommandLine.h"
#include "FileSizeLimit.h"
#include "HomeDirectory.h"
#include "VantorelApiHelper.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Longer than a cancelled request takes to let go of its connection.
constexpr std::chrono::seconds HTTP_SHUTDOWN_LIMIT(2);

}  // namespace

int main(int argc, char** argv)
{
    // The launch link is a credential: it leaves the visible command line before anything else.
    CommandLine::HideArguments(argc, argv);
    FileSizeLimit::LetWritesFail();
    std::string error;
    if (!HomeDirectory::MakeAbsolute(error) || !HomeDirectory::FallBackToTheUsersOwn(error) ||
        !HomeDirectory::MayBeUsed(error)) {
        std::cerr << "Vantorel Vaduru did not start: " << error << "." << std::endl;
        return EXIT_FAILURE;
    }
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    const int status = wxEntry(argc, argv);
    // Calls that the closing window cancelled may still hold connections on the HTTP library's
    // threads: they end before the exit handlers run.
    VantorelApiHelper::WaitForRequestsToEnd(HTTP_SHUTDOWN_LIMIT);
    return status;
}
