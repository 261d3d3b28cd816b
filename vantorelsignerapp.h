#pragma once

#include "ILogTarget.h"
#include "LaunchGate.h"
#include "LaunchUrlListener.h"

#include <wx/app.h>
#include <wx/cmdline.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class CMainWindow;
class DataDirectory;
class SingleInstance;

// The application object: start-up, the run's log file, the token layer's log sink and the
// entry of launch URLs that the desktop delivers to a running client.
class VantorelVaduru : public corvalin::ILogTarget, public wxApp {
public:
    VantorelVaduru();
    ~VantorelVaduru() override;

    void Init();

    // Token-layer log levels (corvalin::LogLevel): trace ("crypto"), information, warning and
    // error; any other level of 30 or more is information, below 30 nothing.
    void log(int level, const std::string& text) override;
    void log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));

    bool OnInit() override;
    // A start that handed its link to the running client ends here with the hand-over's status.
    int OnRun() override;
    int OnExit() override;
    // Posts a launch URL to the main window; dropped when the window is gone. On Linux a second
    // start of the client hands its URL here.
    virtual void MacOpenURL(const wxString& url);
    // MacOpenURL's work; false when no window takes the URL: there is none, or it is closing. A
    // verdict other than Undecided was reached on the socket's thread: the window acts on it as it
    // stands, and for Started takes the link that waits in its gate.
    bool PostLaunchUrl(const wxString& url, LaunchVerdict verdict = LaunchVerdict::Undecided);
    // Socket thread: the answer to a later start's link. The window's gate decides at once; a link
    // it admits is answered once the window has started its run, or could not within
    // LaunchUrlListener::MAX_ANSWER_DELAY.
    LaunchUrlListener::LinkAnswer AnswerLink(const std::shared_ptr<LaunchGate>& gate, const std::string& link);
    bool OnCmdLineError(wxCmdLineParser& parser) override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    // Makes the run's log file the log target above the error output, which keeps the records
    // when the file cannot be opened; the toolkit's clean-up closes it at exit.
    void OpenLogFile(const DataDirectory& directory);
    // True when this process should go on as the user's client; false after handing the URL to
    // the running client, or failing to (m_handOverStatus holds the exit status then).
    bool BecomeSingleInstance(const DataDirectory& dataDirectory);
    // Takes links from later starts for the window; says in its pane when none can come.
    void ListenForLaunchUrls(CMainWindow& window, const DataDirectory& dataDirectory);

    std::unique_ptr<SingleInstance> m_singleInstance;
    std::optional<int> m_handOverStatus;
    // This start waited for a closing client to end before it became the client.
    bool m_followsClosingClient = false;
    // A link that was not started is waiting for the window to say so, or the event loop has not
    // had its turn since: a flood of links brings the window one notice at a time.
    std::atomic<bool> m_linkNoticeQueued{false};

    wxDECLARE_CLASS(VantorelVaduru);
    wxDECLARE_NO_COPY_CLASS(VantorelVaduru);
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(VantorelVaduru);

extern const char* const APP_NAME;
