// The worker event handler and the steps before signing: launch URL, acceptance, polling.
#include "mainwindow.h"

#include "ControlCharacters.h"
#include "HtmlText.h"
#include "LaunchUrl.h"
#include "ServerOrigin.h"
#include "Utf8Text.h"
#include "appversion.h"
#include "modelessdialog.h"
#include "workerthread.h"

#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <exception>
#include <optional>
#include <typeinfo>

namespace {

constexpr int POLL_PAUSE_MS = 1000;
constexpr int POLL_PAUSE_SLICE_MS = 50;
// A document name longer than this is cut short where it is shown.
constexpr size_t SHOWN_NAME_LENGTH = 120;

// A plain std::exception carries no text of its own: its what() is the library's name for the
// type ("std::exception"), which means nothing to the user.
wxString FailureText(const wxString& withMessage, const wxString& unknown, const std::exception& error)
{
    const wxString message = typeid(error) == typeid(std::exception) ? wxString() : wxString::FromUTF8(error.what());
    return message.empty() ? unknown : wxString::Format(withMessage, message);
}

std::string VersionText()
{
    return ToUtf8(wxString::Format(_("%u.%u.%u"), APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_MICRO));
}

// A name from the server as one line of plain text, in the writing of whoever named it.
wxString ShownDocumentName(const std::string& name)
{
    if (name.empty()) {
        return _("(no name given)");
    }
    wxString shown = ControlCharacters::EscapeKeepingSequences(wxString::FromUTF8(name));
    if (shown.length() > SHOWN_NAME_LENGTH) {
        // The cut may leave a joiner or a flag's tags without their neighbours: escaping the cut
        // text again escapes those and changes nothing else.
        shown = ControlCharacters::EscapeKeepingSequences(shown.Left(SHOWN_NAME_LENGTH)) +
                wxString::FromUTF8("\xE2\x80\xA6");
    }
    return shown;
}

// A host name has no use for invisible characters: each of them is shown as its escape.
wxString ShownServerHost(const std::string& url)
{
    return ControlCharacters::Escape(wxString::FromUTF8(ServerOrigin::HostForMessage(url)));
}

}  // namespace

void CMainWindow::OnWorkerEvent(wxThreadEvent& event)
{
    if (m_closing) {
        if (event.GetInt() == WORKER_URL_RECEIVED) {
            LogLinkNotTaken(DecidedVerdict(event));
        }
        return;
    }
    const int code = event.GetInt();
    if (code == WORKER_FAILED || code == WORKER_WAITING || code == WORKER_DOCUMENT_READY ||
        code == WORKER_UPDATE_REQUIRED) {
        if (m_dialog != nullptr) {
            m_dialog->Destroy();
            m_dialog = nullptr;
        }
    }
    switch (code) {
    case WORKER_FAILED:
        OnFailed(event.GetString());
        break;
    case WORKER_PROGRESS:
        AppendToPane(event.GetString());
        break;
    case WORKER_WAITING:
        OnWaiting();
        break;
    case WORKER_DOCUMENT_READY:
        OnDocumentReady();
        break;
    case WORKER_UPDATE_REQUIRED:
        OnUpdateRequired(event.GetString());
        break;
    case WORKER_URL_RECEIVED:
        OnLaunchUrl(event.GetString(), DecidedVerdict(event));
        break;
    default:
        break;
    }
}

void CMainWindow::SendMessage(const wxString& text)
{
    if (!m_closing) {
        PostWorkerEvent(*this, WORKER_PROGRESS, text);
    }
}

bool CMainWindow::ParseUrlParams(const wxString& url, std::string& token, std::string& jwt, std::string& api)
{
    return LaunchUrl::Parse(url, token, jwt, api);
}

void CMainWindow::OnLaunchUrl(const wxString& url, LaunchVerdict decided)
{
    // One run at a time: the running run keeps its token, bearer value, base URL and hash. A
    // link is never started by itself later: the next PIN prompt would look like this run's.
    const LaunchVerdict verdict = decided == LaunchVerdict::Undecided ? m_launchGate->Admit(url).verdict : decided;
    if (verdict != LaunchVerdict::Started) {
        ShowLinkNotStarted(verdict, url);
        return;
    }
    // The run starts from the link the gate holds. None waits when it was withdrawn because this
    // thread took too long: its sender was told that it did not start.
    if (const std::optional<wxString> admitted = m_launchGate->TakeAdmitted()) {
        StartRun(*admitted);
    }
}

void CMainWindow::StartRun(const wxString& url)
{
    std::string jwt, api;
    // The gate has parsed the link already; this parse only takes its values.
    ParseUrlParams(url, m_token, jwt, api);
    // Every run starts from the configured server; the link's base URL is for this run only.
    // Set before the bearer is stored: a base URL on another origin forgets the bearer.
    m_runServerUrl = api.empty() ? m_serverUrl : api;
    m_api.SetBaseURL(m_runServerUrl);
    m_api.authorization = "Bearer " + jwt;
    m_documentName.clear();
    if (!api.empty()) {
        AppendToPane(wxString::Format("<br/>Connecting to: %s", HtmlText::Escape(wxString::FromUTF8(api))));
        AppendToPane(_("Confirm location from a registered device."));
    }
    StartJob(&CMainWindow::AcceptDoc);
}

void CMainWindow::ShowLinkNotStarted(LaunchVerdict verdict, const wxString& url)
{
    switch (verdict) {
    case LaunchVerdict::Busy:
        wxLogMessage("%s", "A link arrived during a signing run and was not started.");
        AppendToPane(
            _("A signing run is in progress: the new link was not started. Open it again when this run has ended."));
        break;
    case LaunchVerdict::ServerUnusable:
        AppendToPane(_("The link was not started: the configured server URL cannot be used. Please enter the server's "
                       "https URL in the Preferences."));
        break;
    case LaunchVerdict::Unparsable:
        AppendToPane(_("<br/>Failed to parse parameters."));
        break;
    case LaunchVerdict::UntrustedServer: {
        std::string token, jwt, api;
        ParseUrlParams(url, token, jwt, api);
        const wxString host = wxString::FromUTF8(ServerOrigin::HostForMessage(api));
        wxLogWarning("Link refused: it names the server %s, which is not the configured server.", host);
        AppendToPane(wxString::Format(
            _("The link names the server %s, which is not the configured server; the link was refused."),
            HtmlText::Escape(host)));
        break;
    }
    // Reached on the socket's thread only: its sender is told.
    case LaunchVerdict::Withdrawn:
    case LaunchVerdict::Closing:
    case LaunchVerdict::Started:
    case LaunchVerdict::Undecided:
        break;
    }
}

void CMainWindow::OnUpdateRequired(const wxString& downloadUrl)
{
    AppendToPane(wxString::Format(_("Please <a href='%s'>download</a> a newer version of the signing application."),
                                  HtmlText::Escape(downloadUrl)));
    m_gauge->SetValue(0);
    EndRun();
}

void CMainWindow::OnWaiting()
{
    m_statusText->SetLabel(_("Waiting for location data..."));
    m_gauge->Pulse();
    StartJob(&CMainWindow::PollDocReady);
}

void CMainWindow::OnFailed(const wxString& message)
{
    m_gauge->SetValue(0);
    m_statusText->SetLabel(wxEmptyString);
    ShowError(this, message);
    EndRun();
}

void CMainWindow::AcceptDoc(std::shared_ptr<void>& payload)
{
    const std::string token = *std::static_pointer_cast<std::string>(payload);
    try {
        const std::string updateUrl = m_api.GetUpdateUrl("vaduru", VersionText());
        if (!updateUrl.empty()) {
            PostWorkerEvent(*this, WORKER_UPDATE_REQUIRED, wxString::FromUTF8(updateUrl));
            return;
        }
        m_api.AcceptForSigning(token);
        PostWorkerEvent(*this, WORKER_WAITING);
    } catch (const std::exception& error) {
        PostWorkerEvent(*this, WORKER_FAILED,
                        FailureText(_("Failed to accept document for signing: %s"),
                                    _("Failed to accept document for signing - unknown error."), error));
    }
}

void CMainWindow::PollDocReady(std::shared_ptr<void>& payload)
{
    const std::string token = *std::static_pointer_cast<std::string>(payload);
    try {
        std::string documentName;
        if (m_api.VerifyDocumentReadyForSigning(token, documentName)) {
            m_hash = m_api.GetDocumentHash(token);
            m_documentName = documentName;
            PostWorkerEvent(*this, WORKER_DOCUMENT_READY);
            return;
        }
        // A closing window ends the poll at once, also during the pause.
        for (int waited = 0; waited < POLL_PAUSE_MS && !m_closing; waited += POLL_PAUSE_SLICE_MS) {
            wxMilliSleep(POLL_PAUSE_SLICE_MS);
        }
        if (!m_closing) {
            PostWorkerEvent(*this, WORKER_WAITING);
        }
    } catch (const std::exception& error) {
        PostWorkerEvent(*this, WORKER_FAILED,
                        FailureText(_("Failed to check if document is ready for signing: %s"),
                                    _("Failed to check if document is ready for signing - unknown error."), error));
    }
}

void CMainWindow::StartJob(void (CMainWindow::*step)(std::shared_ptr<void>&))
{
    std::shared_ptr<void> payload = std::make_shared<std::string>(m_token);
    WorkerJob job = [step](CMainWindow& window, std::shared_ptr<void>& jobPayload) { (window.*step)(jobPayload); };
    auto thread = std::make_unique<CWorkerThread>(this, std::move(payload), std::move(job));
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        thread.reset();
        wxLogError("Can't create thread!");
        // No event of this job will come: the run is over, a new link may start the next one.
        EndRun();
        return;
    }
    // A running detached thread deletes itself when Entry returns.
    thread.release();
}

void CMainWindow::EndRun()
{
    m_launchGate->EndRun();
}

void CMainWindow::ShowWhatIsSigned()
{
    AppendToPane(
        wxString::Format(_("Document: %s"), HtmlText::EscapeKeepingSequences(ShownDocumentName(m_documentName))));
    AppendToPane(wxString::Format(_("Server: %s"), HtmlText::Escape(ShownServerHost(m_runServerUrl))));
}

wxString CMainWindow::PinPrompt() const
{
    return _("Please enter the Tessik device PIN") + "\n\n" +
           wxString::Format(_("Document: %s"), ShownDocumentName(m_documentName)) + "\n" +
           wxString::Format(_("Server: %s"), ShownServerHost(m_runServerUrl));
}

bool CMainWindow::ConfiguredServerIsUsable() const
{
    return ServerOrigin::IsAcceptableServerUrl(m_serverUrl);
}

void CMainWindow::ApplyServerRule()
{
    m_launchGate->SetServers(m_serverUrl, TrustedServerUrls());
}

void CMainWindow::AppendToPane(const wxString& html)
{
    m_htmlWindow->AppendToPage(wxString::Format("<br/>%s", html));
    int pixelsPerUnitX = 0, pixelsPerUnitY = 0;
    m_htmlWindow->GetScrollPixelsPerUnit(&pixelsPerUnitX, &pixelsPerUnitY);
    if (pixelsPerUnitY > 0) {
        // Past the end: the window stops at the last line.
        m_htmlWindow->Scroll(-1, m_htmlWindow->GetVirtualSize().GetHeight() / pixelsPerUnitY);
    }
}

std::vector<std::string> CMainWindow::TrustedServerUrls() const
{
    // A configured server replaces the built-in ones: a link may not lead elsewhere.
    if (m_serverConfigured) {
        return {m_serverUrl};
    }
    return {STARTUP_DEFAULT_SERVER_URL, VantorelApiHelper::DEFAULT_BASE_URL};
}
