#include "mainwindow.h"

#include "HtmlText.h"
#include "ServerOrigin.h"
#include "ServerUrlSetting.h"
#include "Utf8Text.h"
#include "appversion.h"
#include "modelessdialog.h"
#include "vokt.h"

#include <wx/aboutdlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>
#include <wx/txtstrm.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/wfstream.h>

#include <optional>

const char* const STARTUP_DEFAULT_SERVER_URL = "https://orchestrator-demo.vantorel.com";

namespace {

// Closing gives running workers this long to end by themselves before their calls are cancelled.
constexpr int CLOSE_GRACE_MS = 1000;

wxString ResourcePath(const wxString& name)
{
    return wxStandardPaths::Get().GetResourcesDir() + wxFileName::GetPathSeparator() + name;
}

wxString ReadLicenceText()
{
    wxString licence;
    wxFileInputStream file(ResourcePath("Copyright.txt"));
    if (!file.IsOk()) {
        return licence;
    }
    wxTextInputStream text(file, " \t", wxConvUTF8);
    while (file.CanRead() && !file.Eof()) {
        licence += text.ReadLine() + "\n";
    }
    return licence;
}

}  // namespace

wxIMPLEMENT_CLASS(CMainWindow, wxFrame);

wxBEGIN_EVENT_TABLE(CMainWindow, wxFrame)
    EVT_CLOSE(CMainWindow::OnCloseWindow)
    EVT_HTML_LINK_CLICKED(ID_HTMLWINDOW, CMainWindow::OnHtmlwindowLinkClicked)
    EVT_MENU(wxID_ABOUT, CMainWindow::OnAboutClick)
    EVT_MENU(wxID_PREFERENCES, CMainWindow::OnPreferencesClick)
wxEND_EVENT_TABLE()

CMainWindow::CMainWindow()
{
    Init();
}

CMainWindow::CMainWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

CMainWindow::~CMainWindow()
{
    // The socket's thread may still hold the gate: no link starts in a window that is gone.
    m_launchGate->Close();
}

bool CMainWindow::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style, "frame");
    CreateControls();
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
    }
    Centre();
    return true;
}

void CMainWindow::Init()
{
    m_statusText = nullptr;
    m_gauge = nullptr;
    m_htmlWindow = nullptr;
    m_toolsMenu = nullptr;
    m_dialog = nullptr;
    m_closing = false;
    m_serverConfigured = false;
    m_launchGate = std::make_shared<LaunchGate>();
    m_startLinkVerdict = LaunchVerdict::Undecided;
    m_pinLocked = false;
    m_runningWorkers = 0;
    Bind(EVT_WORKER_FINISHED, &CMainWindow::OnWorkerFinished, this);
    m_cancelCallsTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { m_api.CancelCalls(); }, m_cancelCallsTimer.GetId());
}

void CMainWindow::CreateControls()
{
    // Menus and controls belong to the frame once attached to it.
    auto* menuBar = new wxMenuBar;
    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT, _("About"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(helpMenu, _("&Help"));
    m_toolsMenu = new wxMenu;
    m_toolsMenu->Append(wxID_PREFERENCES, _("Preferences..."), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(m_toolsMenu, _("Tools"));
    SetMenuBar(menuBar);

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(frameSizer);
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(innerSizer, wxSizerFlags(0).Expand().Border(wxALL, 5));

    auto* title = new wxStaticText(this, wxID_STATIC, _("Vantorel Vaduru"));
    title->SetFont(wxFont(24, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
    innerSizer->Add(title, wxSizerFlags(0).CenterHorizontal().Border(wxALL, 5));

    auto* separator = new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxSize(400, -1), wxLI_HORIZONTAL);
    innerSizer->Add(separator, wxSizerFlags(0).Expand().Border(wxALL, 5));

    m_statusText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    m_statusText->SetFont(
        wxFont(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString));
    m_statusText->Wrap(300);
    innerSizer->Add(m_statusText, wxSizerFlags(0).Expand().Border(wxALL, 5));

    auto* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
    innerSizer->Add(gaugeRow, wxSizerFlags(0).Expand().Border(wxALL, 5));
    m_gauge = new wxGauge(this, ID_GAUGE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    m_gauge->SetValue(1);
    gaugeRow->Add(m_gauge, wxSizerFlags(1).CenterVertical().Border(wxALL, 5));

    m_htmlWindow = new wxHtmlWindow(this, ID_HTMLWINDOW, wxDefaultPosition, wxSize(200, 150),
                                    wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL, "htmlWindow");
    m_htmlWindow->SetPage(wxEmptyString);
    frameSizer->Add(m_htmlWindow, wxSizerFlags(1).Expand().Border(wxALL, 5));

#ifdef __WXOSX__
    // The toolkit shows Preferences in the application menu: the Tools menu stays in
    // m_toolsMenu, off the bar. Elsewhere the bar keeps it, or Preferences would be unreachable.
    menuBar->Remove(1);
#endif

    Bind(wxEVT_THREAD, &CMainWindow::OnWorkerEvent, this, WORKER_EVENT_ID);

    const std::optional<wxString> storedUrl = ServerUrlSetting::ReadStored();
    m_serverConfigured = storedUrl.has_value();
    m_serverUrl = m_serverConfigured ? ToUtf8(*storedUrl) : STARTUP_DEFAULT_SERVER_URL;
    ApplyServerRule();
    // The stored value passes the rule of the Preferences, or no run starts: a bearer must not
    // go out in clear text.
    if (ConfiguredServerIsUsable()) {
        m_api.SetBaseURL(m_serverUrl);
    } else {
        wxLogWarning("The configured server URL (host %s) is refused: only https, or http to this computer.",
                     wxString::FromUTF8(ServerOrigin::HostForMessage(m_serverUrl)));
        AppendToPane(
            wxString::Format(_("The configured server URL %s cannot be used: a server other than this computer must be "
                               "reached over https. Please enter the server's https URL in the Preferences."),
                             HtmlText::Escape(wxString::FromUTF8(m_serverUrl))));
    }

    // Loading initialises and finalises the token library: it waits until the window is on
    // screen. Queued ahead of the launch URL below, it is done before any run can use it.
    CallAfter([] { iLoadLib(&gs_p11Library); });

    // Admitted now, before later starts can reach this window: the link this start was given is
    // the one that runs, not one handed over while the window's thread is on its way to it.
    if (wxTheApp->argc > 1) {
        m_startLinkVerdict = m_launchGate->Admit(wxTheApp->argv[1]).verdict;
        PostDecidedLaunchUrl(*this, wxTheApp->argv[1], m_startLinkVerdict);
    }
}

void CMainWindow::OnCloseWindow(wxCloseEvent&)
{
    m_closing = true;
    m_launchGate->Close();
    // The window goes away at once; it is destroyed, with its facade, only after every worker
    // that still uses it has finished.
    Hide();
    if (m_runningWorkers == 0) {
        Destroy();
        return;
    }
    // A poll job sees the closing flag within its pause; a job waiting for the service would
    // wait up to the client's time-out, so its call is cancelled once the grace has passed.
    if (!m_cancelCallsTimer.IsRunning()) {
        m_cancelCallsTimer.StartOnce(CLOSE_GRACE_MS);
    }
}

void CMainWindow::WorkerStarted()
{
    ++m_runningWorkers;
}

void CMainWindow::OnWorkerFinished(wxThreadEvent&)
{
    --m_runningWorkers;
    if (m_closing && m_runningWorkers == 0) {
        m_cancelCallsTimer.Stop();
        Destroy();
    }
}

void CMainWindow::OnHtmlwindowLinkClicked(wxHtmlLinkEvent& event)
{
    const wxString target = event.GetLinkInfo().GetHref();
    // The target may come from the server: web links go to the browser, and nothing is ever
    // loaded into the pane (a file link would replace the pane with a local file).
    if (target.StartsWith("http://") || target.StartsWith("https://")) {
        wxLaunchDefaultBrowser(target);
    } else {
        wxLogWarning("Link not opened, it is no web link: %s", target);
    }
}

void CMainWindow::OnAboutClick(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName(wxTheApp->GetAppName());
    info.SetVersion(wxString::Format(_("V%u.%u.%u"), APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_MICRO));
    info.SetDescription(_("This application allows you to sign documents using Tessik security modules."));
    info.SetCopyright("(C) 2026 Vantorel Systems");
    info.SetLicence(ReadLicenceText());
    info.SetWebSite("https://www.vantorel.com", _("For more information, please visit our website."));
    info.AddDeveloper("Vantorel Systems");
    wxIcon icon;
    icon.CopyFromBitmap(GetBitmapResource("logo.png"));
    info.SetIcon(icon);
    wxAboutBox(info, this);
}

void CMainWindow::OnPreferencesClick(wxCommandEvent&)
{
    const wxString current = ServerUrlSetting::Read(VantorelApiHelper::DEFAULT_BASE_URL);
    wxTextEntryDialog dialog(this, _("Please enter the server URL:"), _("Server URL"), current,
                             wxOK | wxCANCEL | wxCENTRE);
    dialog.SetTextValidator(wxTextValidator(wxFILTER_EMPTY | wxFILTER_ASCII));
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    const std::string url = ToUtf8(dialog.GetValue());
    // http only for this machine; anything else must be https with a host.
    if (!ServerOrigin::IsAcceptableServerUrl(url)) {
        wxMessageDialog(this, _("Invalid user server URL."), _("Error"), wxOK | wxICON_EXCLAMATION | wxCENTRE)
            .ShowModal();
        return;
    }
    m_serverUrl = url;
    m_serverConfigured = true;
    wxString reason;
    if (!ServerUrlSetting::Write(dialog.GetValue(), reason)) {
        // This window uses it all the same; the next start would silently go back to the old one.
        wxLogWarning("The server URL could not be saved: %s", reason.empty() ? wxString("no reason given") : reason);
        wxMessageDialog(this,
                        reason.empty() ? _("The server URL could not be saved: it holds for this run only.")
                                       : wxString::Format(_("The server URL could not be saved (%s): it holds for "
                                                            "this run only."),
                                                          reason),
                        _("Error"), wxOK | wxICON_EXCLAMATION | wxCENTRE)
            .ShowModal();
    }
    ApplyServerRule();
    // A running run keeps the base URL it started with; the next run starts from the new one.
    if (!m_launchGate->IsRunInProgress()) {
        m_api.SetBaseURL(url);
    }
}

wxBitmap CMainWindow::GetBitmapResource(const wxString& name)
{
    return wxBitmap(ResourcePath(name), wxBITMAP_TYPE_PNG);
}

wxIcon CMainWindow::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool CMainWindow::ShowToolTips()
{
    return true;
}
