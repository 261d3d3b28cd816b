#include "ServerUrlSetting.h"

#include "PrivateFiles.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

namespace {

const char* const SERVER_URL_KEY = "/Connection/ServerURL";
// Opened for each use; its destruction writes pending changes.
constexpr long STORE_STYLE = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_SUBDIR;
// Group and others get no access to a file the store creates.
constexpr int PRIVATE_FILE_UMASK = 0077;

}  // namespace

wxString ServerUrlSetting::Read(const wxString& fallback)
{
    return ReadStored().value_or(fallback);
}

std::optional<wxString> ServerUrlSetting::ReadStored()
{
    wxFileConfig store(wxTheApp->GetAppName(), wxEmptyString, wxEmptyString, wxEmptyString, STORE_STYLE);
    wxString url;
    if (!store.Read(SERVER_URL_KEY, &url)) {
        return std::nullopt;
    }
    return url;
}

bool ServerUrlSetting::Write(const wxString& url)
{
    // The file lies in the data directory, which start-up makes; make it here too if it went away.
    const wxFileName file(wxFileConfig::GetLocalFileName(wxTheApp->GetAppName(), STORE_STYLE));
    if (!file.DirExists() && !wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL)) {
        return false;
    }
    // The store writes a new file and renames it over the old one, which passes the old file's
    // mode on: the old file is made the user's alone first, and a new one is created so.
    PrivateFiles::Tighten(file.GetFullPath());
    wxFileConfig store(wxTheApp->GetAppName(), wxEmptyString, wxEmptyString, wxEmptyString, STORE_STYLE);
    store.SetUmask(PRIVATE_FILE_UMASK);
    return store.Write(SERVER_URL_KEY, url) && store.Flush();
}
