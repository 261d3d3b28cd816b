#include "LogFileName.h"

#include <wx/filefn.h>
#include <wx/filename.h>

wxString LogFileName::Choose(const wxString& directory, const wxString& date)
{
    wxString path = wxFileName(directory, wxString::Format("vantorel-signer-%s.log", date)).GetFullPath();
    for (int number = 1; wxFileExists(path); ++number) {
        path = wxFileName(directory, wxString::Format("vantorel-signer-%s-%d.log", date, number)).GetFullPath();
    }
    return path;
}
