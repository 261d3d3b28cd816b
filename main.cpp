#include "commandline.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    // The launch link is a credential: it leaves the visible command line before anything else.
    CommandLine::HideArguments(argc, argv);
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
