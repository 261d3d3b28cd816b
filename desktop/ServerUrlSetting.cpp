#include "ServerUrlSetting.h"

#include "DataDirectory.h"
#include "PrivateFiles.h"
#include "Utf8Text.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char* const SERVER_URL_KEY = "/Connection/ServerURL";
// Opened for each use; its destruction writes pending changes.
constexpr long STORE_STYLE = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_SUBDIR;
// Group and others get no access to a file the store creates.
constexpr int PRIVATE_FILE_UMASK = 0077;

// The settings file where the toolkit puts it: its directory, the data directory, and its name.
wxFileName SettingsFile()
{
    return wxFileName(wxFileConfig::GetLocalFileName(wxTheApp->GetAppName(), STORE_STYLE));
}

// The store with the settings file reached through the data directory's descriptor, or with the
// global file alone when there is no local file to use.
std::unique_ptr<wxFileConfig> OpenStore(const DataDirectory* directory, const std::string& name)
{
    if (directory == nullptr) {
        return std::make_unique<wxFileConfig>(wxTheApp->GetAppName(), wxEmptyString, wxEmptyString, wxEmptyString,
                                              wxCONFIG_USE_GLOBAL_FILE);
    }
    return std::make_unique<wxFileConfig>(wxTheApp->GetAppName(), wxEmptyString,
                                          wxString::FromUTF8(directory->PathThroughDescriptor(name)), wxEmptyString,
                                          STORE_STYLE);
}

// Keeps the toolkit's error records while it writes the store, and passes them on.
class ErrorRecords : public wxLog {
public:
    ErrorRecords() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorRecords() override { wxLog::SetActiveTarget(m_previous); }
    ErrorRecords(const ErrorRecords&) = delete;
    ErrorRecords& operator=(const ErrorRecords&) = delete;

    // The first of them, which says what went wrong; the later ones say what failed of it.
    const wxString& First() const { return m_first; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Error && m_first.empty()) {
            m_first = msg;
        }
        if (m_previous != nullptr) {
            m_previous->LogRecord(level, msg, info);
        }
    }

private:
    wxLog* m_previous;
    wxString m_first;
};

}  // namespace

wxString ServerUrlSetting::Read(const wxString& fallback)
{
    return ReadStored().value_or(fallback);
}

std::optional<wxString> ServerUrlSetting::ReadStored()
{
    const wxFileName file = SettingsFile();
    const DataDirectory directory = DataDirectory::OpenExisting(ToUtf8(file.GetPath()));
    const std::string name = ToUtf8(file.GetFullName());
    // Only a regular file of the user's own is read: a link there could lead anywhere.
    const bool local = directory.IsOpen() && PrivateFiles::IsUsersOwnFile(directory, name);
    const std::unique_ptr<wxFileConfig> store = OpenStore(local ? &directory : nullptr, name);
    wxString url;
    if (!store->Read(SERVER_URL_KEY, &url)) {
        return std::nullopt;
    }
    return url;
}

bool ServerUrlSetting::Write(const wxString& url, wxString& reason)
{
    const wxFileName file = SettingsFile();
    // The file lies in the data directory, which start-up makes; made here too if it went away.
    const DataDirectory directory = DataDirectory::Open(ToUtf8(file.GetPath()));
    if (!directory.IsOpen()) {
        reason = wxString::FromUTF8(directory.Problem());
        return false;
    }
    const std::string name = ToUtf8(file.GetFullName());
    // Anything else in the file's place (a link, another user's file) is no setting of the user's:
    // it is neither read nor given the file's mode, but replaced.
    if (!PrivateFiles::IsUsersOwnFile(directory, name) && ::unlinkat(directory.Descriptor(), name.c_str(), 0) != 0 &&
        errno != ENOENT) {
        reason = wxString::Format("%s cannot be replaced by the settings file (%s)",
                                  wxString::FromUTF8(directory.PathOf(name)), std::strerror(errno));
        return false;
    }
    // The store writes a new file and renames it over the old one, which passes the old file's
    // mode on: the old file is made the user's alone first, and a new one is created so.
    PrivateFiles::Tighten(directory, name);
    ErrorRecords errors;
    bool written = false;
    {
        const std::unique_ptr<wxFileConfig> store = OpenStore(&directory, name);
        store->SetUmask(PRIVATE_FILE_UMASK);
        written = store->Write(SERVER_URL_KEY, url) && store->Flush();
    }
    if (!written) {
        // The toolkit names the file by the way it reached it.
        reason = errors.First();
        reason.Replace(wxString::FromUTF8(directory.PathThroughDescriptor(std::string())),
                       wxString::FromUTF8(directory.PathOf(std::string())));
    }
    return written;
}
