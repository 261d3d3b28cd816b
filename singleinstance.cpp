/*
 * Keeps one client per user with a wxSingleInstanceChecker lock and a wxServer on a socket, both
 * in one private directory chosen by the constructor. A later start sees IsAnotherRunning and
 * passes its URL with ForwardLaunchUrl. The first start calls ListenForLaunchUrls, and each
 * accepted connection hands its text to the shared handler. With no directory there is no lock, so
 * IsAnotherRunning is false and nothing listens.
 */
#include "singleinstance.h"

#include <wx/filename.h>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

const char* const LAUNCH_TOPIC = "launch-url";
const char* const SOCKET_NAME = "launch-url.sock";
const char* const LOCK_NAME = "vantorel-signer.lock";
// Fifty tries 100 ms apart give the running client about five seconds to start listening.
constexpr int CONNECT_ATTEMPTS = 50;
constexpr int CONNECT_PAUSE_MS = 100;

class LaunchUrlConnection : public wxConnection
{
public:
    explicit LaunchUrlConnection(SingleInstance::UrlHandler handler) : m_handler(std::move(handler)) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat format) override
    {
        m_handler(GetTextFromData(data, size, format));
        return true;
    }

private:
    SingleInstance::UrlHandler m_handler;
};

class LaunchUrlServer : public wxServer
{
public:
    explicit LaunchUrlServer(SingleInstance::UrlHandler handler) : m_handler(std::move(handler)) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override
    {
        if (topic != LAUNCH_TOPIC) {
            return nullptr;
        }
        // The toolkit deletes a connection when its peer disconnects.
        return new LaunchUrlConnection(m_handler);
    }

private:
    SingleInstance::UrlHandler m_handler;
};

wxString RuntimeDirectory(const wxString& dataDirectory)
{
    wxString runtime;
    // XDG_RUNTIME_DIR is used only when it is set, non-empty and an existing directory. Otherwise,
    // or when its subdirectory cannot be made private, the data directory is made private and
    // used. An empty result disables locking.
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && !runtime.empty() && wxDirExists(runtime)) {
        const wxString directory = wxFileName(runtime, "vantorel-signer").GetFullPath();
        if (SingleInstance::MakePrivateDirectory(directory)) {
            return directory;
        }
    }
    return SingleInstance::MakePrivateDirectory(dataDirectory) ? dataDirectory : wxString();
}

}  // namespace

SingleInstance::SingleInstance(const wxString& dataDirectory) : m_directory(RuntimeDirectory(dataDirectory))
{
    if (!m_directory.empty()) {
        m_checker = std::make_unique<wxSingleInstanceChecker>(LOCK_NAME, m_directory);
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsAnotherRunning() const
{
    return m_checker && m_checker->IsAnotherRunning();
}

bool SingleInstance::ForwardLaunchUrl(const wxString& url, wxString& error) const
{
    wxClient client;
    // The running client may still be starting up: it listens once its window exists.
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        wxLogNull quiet;
        std::unique_ptr<wxConnectionBase> connection(client.MakeConnection("localhost", SocketPath(), LAUNCH_TOPIC));
        if (connection) {
            const bool sent = connection->Execute(url);
            connection->Disconnect();
            if (sent) {
                return true;
            }
            error = "the running client did not take the link";
            return false;
        }
        wxMilliSleep(CONNECT_PAUSE_MS);
    }
    error = "no answer on " + SocketPath();
    return false;
}

void SingleInstance::ListenForLaunchUrls(UrlHandler handler)
{
    if (!m_checker) {
        wxLogWarning("No private runtime directory: links opened later start a separate client.");
        return;
    }
    auto server = std::make_unique<LaunchUrlServer>(std::move(handler));
    if (!server->Create(SocketPath())) {
        wxLogWarning("Cannot listen for links on %s.", SocketPath());
        return;
    }
    m_server = std::move(server);
}

bool SingleInstance::MakePrivateDirectory(const wxString& directory)
{
    const wxScopedCharBuffer path = directory.fn_str();
    // EEXIST is accepted so that an existing directory is checked below instead of failing here.
    if (::mkdir(path.data(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat status {};
    // lstat, not stat, so a symbolic link at the path fails S_ISDIR instead of being followed; a
    // directory owned by another user is refused too.
    if (::lstat(path.data(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        return false;
    }
    // chmod runs only when group or others hold any bit: 0755 & 077 = 055, so it is tightened to
    // 0700.
    return (status.st_mode & 077) == 0 || ::chmod(path.data(), 0700) == 0;
}

wxString SingleInstance::SocketPath() const
{
    return wxFileName(m_directory, SOCKET_NAME).GetFullPath();
}
