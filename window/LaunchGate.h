#pragma once

#include <wx/string.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What became of a launch link: started, or why not.
enum class LaunchVerdict {
    Undecided,       // not yet examined
    Started,         // the link's run owns the window until it ends
    Busy,            // a signing run is in progress
    Withdrawn,       // admitted, but the window did not take it in time: it never starts
    Closing,         // the window is closing and would drop the link
    ServerUnusable,  // the configured server URL cannot be used
    Unparsable,      // no launch link, or not one the parser accepts
    UntrustedServer  // it names a server other than the trusted ones
};

// Logs that a link reached the window as it closed, or after it had gone, and was not taken. A
// Started link is left to the gate, which refuses it when the window closes and says so then.
void LogLinkNotTaken(LaunchVerdict verdict);

// The gate's decision on a link; a Started link waits in the gate under its ticket until the
// window takes it.
struct LaunchAdmission {
    LaunchVerdict verdict = LaunchVerdict::Undecided;
    std::uint64_t ticket = 0;
};

// Decides whether a launch link starts a signing run, on any thread and at once: one run at a
// time, none once the window closes, and only links the window would start. A link admitted on
// another thread waits here until the window's thread takes it and starts its run, or the window
// closes, or its sender can wait no longer: so the single-instance socket tells a later start
// that its link runs only once the run has started, never before.
class LaunchGate {
public:
    // The server rule in force: the configured server URL (which must be usable for any run to
    // start) and the servers a link may name.
    void SetServers(std::string configuredServerUrl, std::vector<std::string> trustedForLinks);

    // Examines the link; a Started link claims the window for its run until EndRun and waits to
    // be taken.
    LaunchAdmission Admit(const wxString& url);
    // The window's thread, about to start a run: the admitted link, which is from now on started;
    // none when no link waits (it was withdrawn or refused, or has been taken).
    std::optional<wxString> TakeAdmitted();
    // Waits until the window has taken the admitted link (Started) or refused it by closing
    // (Closing); when the bound passes first, the link is withdrawn and never starts (Withdrawn).
    LaunchVerdict AwaitTaken(std::uint64_t ticket, std::chrono::milliseconds bound);
    // The run ended (or never began): the next link may start one.
    void EndRun();
    // From now on every link gets Closing; a link that waits to be taken is refused.
    void Close();

    bool IsRunInProgress() const;

private:
    struct Admitted {
        std::uint64_t ticket;
        wxString url;
    };

    LaunchVerdict Examine(const wxString& url) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_taken;
    std::string m_configuredServerUrl;
    std::vector<std::string> m_trustedForLinks;
    bool m_runInProgress = false;
    bool m_closing = false;
    std::optional<Admitted> m_admitted;
    std::uint64_t m_lastTicket = 0;
    std::uint64_t m_lastTakenTicket = 0;
};
