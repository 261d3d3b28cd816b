#pragma once

#include <wx/string.h>

#include <mutex>
#include <string>
#include <vector>

// What became of a launch link: started, or why not.
enum class LaunchVerdict {
    Undecided,       // not yet examined
    Started,         // the link's run owns the window until it ends
    Busy,            // a signing run is in progress
    Closing,         // the window is closing and would drop the link
    ServerUnusable,  // the configured server URL cannot be used
    Unparsable,      // no launch link, or not one the parser accepts
    UntrustedServer  // it names a server other than the trusted ones
};

// Decides whether a launch link starts a signing run, on any thread and at once: one run at a
// time, none once the window closes, and only links the window would start. The single-instance
// socket answers a later start from this decision without waiting for the GUI thread.
class LaunchGate {
public:
    // The server rule in force: the configured server URL (which must be usable for any run to
    // start) and the servers a link may name.
    void SetServers(std::string configuredServerUrl, std::vector<std::string> trustedForLinks);

    // Examines the link; a Started verdict claims the window for its run until EndRun.
    LaunchVerdict Admit(const wxString& url);
    // The run ended (or never began): the next link may start one.
    void EndRun();
    // From now on every link gets Closing.
    void Close();

    bool IsRunInProgress() const;

private:
    LaunchVerdict Examine(const wxString& url) const;

    mutable std::mutex m_mutex;
    std::string m_configuredServerUrl;
    std::vector<std::string> m_trustedForLinks;
    bool m_runInProgress = false;
    bool m_closing = false;
};
