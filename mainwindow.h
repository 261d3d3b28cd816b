#pragma once

#include "LaunchGate.h"
#include "VantorelApiHelper.h"
#include "WorkerEvents.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CCryptoUtils;
class CModelessDialog;
class wxGauge;
class wxHtmlLinkEvent;
class wxHtmlWindow;
class wxMenu;
class wxStaticText;
struct ManagedSession;

constexpr int ID_CMAINWINDOW = 10000;
constexpr int ID_GAUGE = 10001;
constexpr int ID_HTMLWINDOW = 10003;

// Server URL used when none is stored: the orchestrator's demonstration deployment.
extern const char* const STARTUP_DEFAULT_SERVER_URL;

// The client's only window: progress of a signing run, the run's state and the service facade.
// The worker event handler is the workflow's state machine; one run at a time.
class CMainWindow : public wxFrame {
public:
    CMainWindow();
    CMainWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    ~CMainWindow() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    void OnCloseWindow(wxCloseEvent& event);
    void OnHtmlwindowLinkClicked(wxHtmlLinkEvent& event);
    void OnAboutClick(wxCommandEvent& event);
    void OnPreferencesClick(wxCommandEvent& event);
    void OnWorkerEvent(wxThreadEvent& event);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

    // Posts a progress line (HTML) to this window unless it is closing.
    void SendMessage(const wxString& text);
    // False once the window is closing: a link posted then would be dropped unseen.
    bool TakesLaunchUrls() const { return !m_closing; }
    // What the gate decided at creation on the link given on the command line; Undecided without one.
    LaunchVerdict StartLinkVerdict() const { return m_startLinkVerdict; }
    // Decides on any thread whether a link would start a run here; shared with the
    // single-instance socket, which must not wait for this window's thread.
    const std::shared_ptr<LaunchGate>& GetLaunchGate() const { return m_launchGate; }

    bool ParseUrlParams(const wxString& url, std::string& token, std::string& jwt, std::string& api);
    void AcceptDoc(std::shared_ptr<void>& payload);
    void PollDocReady(std::shared_ptr<void>& payload);

    std::string GetPIN(wxWindow* parent, unsigned long& slot);
    void Sign(const std::string& pin, unsigned long slot, std::vector<unsigned char>& signature);
    unsigned long GetKeyHandle(CCryptoUtils& crypto, ManagedSession& session, const std::string& label);

    wxStaticText* m_statusText;
    wxGauge* m_gauge;
    wxHtmlWindow* m_htmlWindow;
    wxMenu* m_toolsMenu;
    VantorelApiHelper m_api;
    std::atomic<bool> m_closing;
    std::string m_token;
    std::shared_ptr<std::vector<unsigned char>> m_hash;
    CModelessDialog* m_dialog;

private:
    // Counts the thread as running: the window is destroyed only when no worker is left.
    friend class CWorkerThread;
    // What the window's tests may see of its bookkeeping (tests/app/MainWindowTestSeam.h).
    friend class MainWindowTestSeam;

    void WorkerStarted();
    void OnWorkerFinished(wxThreadEvent& event);
    void OnLaunchUrl(const wxString& url, LaunchVerdict decided);
    void StartRun(const wxString& url);
    void ShowLinkNotStarted(LaunchVerdict verdict, const wxString& url);
    void OnUpdateRequired(const wxString& downloadUrl);
    void OnWaiting();
    void OnDocumentReady();
    void OnFailed(const wxString& message);
    // The document and the server of the run, in the pane and in the PIN prompt.
    void ShowWhatIsSigned();
    wxString PinPrompt() const;
    // False when the configured server URL fails the rule of the Preferences: no run starts then.
    bool ConfiguredServerIsUsable() const;
    // Hands the configured server and the servers a link may name to the launch gate.
    void ApplyServerRule();
    // Appends a line and keeps the newest line in view.
    void AppendToPane(const wxString& html);
    void StartJob(void (CMainWindow::*step)(std::shared_ptr<void>&));
    void EndRun();
    void ShowError(wxWindow* parent, const wxString& message);
    std::vector<std::string> TrustedServerUrls() const;

    // The configured server URL: stored in the preferences or the start-up default. Every run
    // starts from it; a link's base URL applies to its own run only.
    std::string m_serverUrl;
    // True once a server URL is stored or chosen in the Preferences: links may then name that
    // server only, no longer the built-in defaults.
    bool m_serverConfigured;
    // From an accepted launch URL until its run ends, a link arriving meanwhile is not started.
    std::shared_ptr<LaunchGate> m_launchGate;
    LaunchVerdict m_startLinkVerdict;
    // The base URL of the current run, and the name of its document from the ready answer
    // (written by the poll job before it posts WORKER_DOCUMENT_READY).
    std::string m_runServerUrl;
    std::string m_documentName;
    // Set by GetPIN when the token refused the PIN as locked: no retry is offered then.
    bool m_pinLocked;
    // Workers made and not yet finished; GUI thread only.
    int m_runningWorkers;
    // Started by closing while workers run: what is still waiting for the service when it
    // fires is cancelled.
    wxTimer m_cancelCallsTimer;

    wxDECLARE_CLASS(CMainWindow);
    wxDECLARE_NO_COPY_CLASS(CMainWindow);
    wxDECLARE_EVENT_TABLE();
};
