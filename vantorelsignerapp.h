#pragma once

#include "ILogTarget.h"
#include "LaunchGate.h"

#include <wx/app.h>
#include <wx/cmdline.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class CMainWindow;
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
    // MacOpenURL's work; false when no window takes the URL: there is none, or it is closing
    // and would drop it (a later start then runs a client of its own for it). A verdict other
    // than Undecided was reached on the socket's thread: the window acts on it as it stands.
    bool PostLaunchUrl(const wxString& url, LaunchVerdict verdict = LaunchVerdict::Undecided);
    bool OnCmdLineError(wxCmdLineParser& parser) override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    bool CreateDataDirectory(const wxString& directory);
    void OpenLogFile(const wxString& directory);
    // True when this process should go on; false after handing the URL to a running client.
    bool BecomeSingleInstance(const wxString& dataDirectory);
    // Exit status of a start that found a client running: success when that client took the
    // link. None when the running client refused it: this start then runs a client of its own.
    std::optional<int> HandOverToRunningClient();
    // Takes links from later starts for the window; says in its pane when none can come.
    void ListenForLaunchUrls(CMainWindow& window);
    // Socket thread: the answer to a later start's link, decided at once by the window's gate.
    std::string AnswerLink(const std::shared_ptr<LaunchGate>& gate, const std::string& link);

    std::unique_ptr<SingleInstance> m_singleInstance;
    std::optional<int> m_handOverStatus;
    // Why the running client did not take this start's link, when it refused it.
    std::string m_handOverRefusal;
    // A link that was not started is waiting for the window to say so: a flood of links brings
    // the window one notice at a time.
    std::atomic<bool> m_linkNoticeQueued{false};

    wxDECLARE_CLASS(VantorelVaduru);
    wxDECLARE_NO_COPY_CLASS(VantorelVaduru);
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(VantorelVaduru);

extern const char* const APP_NAME;
