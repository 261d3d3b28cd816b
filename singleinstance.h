#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class wxSingleInstanceChecker;
class wxServerBase;

// One client per user: a later start hands its launch URL to the running client over a Unix
// socket in a directory only the user can enter, and ends.
class SingleInstance
{
public:
    using UrlHandler = std::function<void(const wxString&)>;

    // Takes the per-user lock in $XDG_RUNTIME_DIR/vantorel-signer, or else in dataDirectory.
    explicit SingleInstance(const wxString& dataDirectory);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsAnotherRunning() const;
    // Sends the URL to the running client; false with a reason when it cannot be delivered.
    bool ForwardLaunchUrl(const wxString& url, wxString& error) const;
    // Starts accepting URLs from later starts; each is passed to the handler on the GUI thread.
    void ListenForLaunchUrls(UrlHandler handler);

    // A directory that exists, is no symbolic link, belongs to the user and has mode 0700
    // (created so, or tightened when the user owns it).
    static bool MakePrivateDirectory(const wxString& directory);

private:
    wxString SocketPath() const;

    wxString m_directory;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<wxServerBase> m_server;
};
