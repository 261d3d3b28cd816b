#include "vantorelsignerapp.h"

#include "DataDirectory.h"
#include "HtmlText.h"
#include "LaunchGate.h"
#include "LaunchMessage.h"
#include "LaunchUrl.h"
#include "LogFileName.h"
#include "RunLog.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "Utf8Text.h"
#include "VantorelApiHelper.h"
#include "WorkerEvents.h"
#include "appversion.h"
#include "mainwindow.h"

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

const char* const APP_NAME = "Vantorel Vaduru";

namespace {

constexpr size_t LOG_BUFFER_SIZE = 2048;

const wxCmdLineEntryDesc COMMAND_LINE[] = {
    {wxCMD_LINE_PARAM, "url", "proto-url", "protocol url", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};

const char* AnswerFor(LaunchVerdict verdict)
{
    switch (verdict) {
    case LaunchVerdict::Started:
        return LaunchMessage::TAKEN;
    case LaunchVerdict::Busy:
        return LaunchMessage::BUSY;
    case LaunchVerdict::Withdrawn:
        return LaunchMessage::WITHDRAWN;
    // The link is not lost: the start that brought it waits for this client to end and runs it.
    case LaunchVerdict::Closing:
        return LaunchMessage::REFUSED;
    case LaunchVerdict::ServerUnusable:
    case LaunchVerdict::Unparsable:
    case LaunchVerdict::UntrustedServer:
    case LaunchVerdict::Undecided:
        break;
    }
    return LaunchMessage::REJECTED;
}

// The toolkit owns image handlers once added.
template <typename Handler>
void AddImageHandler()
{
    wxImage::AddHandler(std::make_unique<Handler>().release());
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(VantorelVaduru);
wxIMPLEMENT_CLASS(VantorelVaduru, wxApp);

wxBEGIN_EVENT_TABLE(VantorelVaduru, wxApp)
wxEND_EVENT_TABLE()

VantorelVaduru::VantorelVaduru()
{
    Init();
    // One notice of a link that was not started per turn of the event loop: a flood of them would
    // otherwise keep its queue from ever running dry, and the window's close waits behind it.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        m_linkNoticeQueued = false;
        event.Skip();
    });
}

VantorelVaduru::~VantorelVaduru() = default;

void VantorelVaduru::Init() {}

void VantorelVaduru::log(int level, const std::string& text)
{
    const wxString record = wxString::FromUTF8(text);
    if (level == corvalin::LOG_LEVEL_TRACE) {
        wxLogTrace("crypto", "%s", record);
    } else if (level == corvalin::LOG_LEVEL_WARNING) {
        wxLogWarning("%s", record);
    } else if (level == corvalin::LOG_LEVEL_ERROR) {
        wxLogError("%s", record);
    } else if (level >= corvalin::LOG_LEVEL_INFORMATION) {
        wxLogInfo("%s", record);
    }
}

void VantorelVaduru::log(int level, const char* format, ...)
{
    char buffer[LOG_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length >= 1 && static_cast<size_t>(length) < LOG_BUFFER_SIZE) {
        log(level, std::string(buffer, static_cast<size_t>(length)));
    } else {
        log(corvalin::LOG_LEVEL_ERROR, "log printbuf too small.");
    }
}

bool VantorelVaduru::OnInit()
{
    SetAppName(APP_NAME);
    // The directory the toolkit names, which its settings file lies in too.
    const DataDirectory dataDirectory = DataDirectory::Open(ToUtf8(wxStandardPaths::Get().GetUserDataDir()));
    if (dataDirectory.GetState() == DataDirectory::State::Missing) {
        wxLogError("Failed to create data directory!");
        return false;
    }
    if (dataDirectory.GetState() == DataDirectory::State::Refused) {
        std::cerr << APP_NAME << " did not start: " << dataDirectory.Problem() << ". It writes nothing there."
                  << std::endl;
        m_handOverStatus = EXIT_FAILURE;
        return true;
    }
    // From here on no record waits for a click: the claim's warnings, and those of a log file
    // that cannot be opened, go to the error output.
    RunLog::ToErrorOutput();
    if (!BecomeSingleInstance(dataDirectory)) {
        // No window: OnRun ends the process with the hand-over's exit status.
        return true;
    }
    // Ready by the time the window's first request goes out.
    VantorelApiHelper::StartHttpRuntime();
    OpenLogFile(dataDirectory);
    wxLogMessage("%s V%s starting...", APP_NAME, wxString::Format("%u.%u", APP_VERSION_MAJOR, APP_VERSION_MINOR));

    if (!wxApp::OnInit()) {
        return false;
    }
    AddImageHandler<wxXPMHandler>();
    AddImageHandler<wxPNGHandler>();
    AddImageHandler<wxJPEGHandler>();
    AddImageHandler<wxGIFHandler>();

    // Top-level windows belong to the toolkit, which destroys them.
    auto* window = new CMainWindow(nullptr, ID_CMAINWINDOW, _(APP_NAME), wxDefaultPosition, wxSize(-1, 500),
                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    window->Show(true);
    // The window has admitted this start's own link already: no link handed over from now on
    // can take its place.
    if (m_followsClosingClient && window->StartLinkVerdict() == LaunchVerdict::Started) {
        wxLogMessage("%s", "The running client was closing: this start waited for it to end and runs the link.");
    }
    ListenForLaunchUrls(*window, dataDirectory);
    return true;
}

int VantorelVaduru::OnRun()
{
    return m_handOverStatus ? *m_handOverStatus : wxApp::OnRun();
}

int VantorelVaduru::OnExit()
{
    // The window has gone and closed its gate: answers still owed are given at once, and the
    // threads that gave them have ended.
    m_singleInstance.reset();
    // Their records wait for this thread to write them: they go into the file, or to the error
    // output, before the toolkit's clean-up closes the file, which does not write them first.
    wxLog::FlushActive();
    return wxApp::OnExit();
}

void VantorelVaduru::MacOpenURL(const wxString& url)
{
    PostLaunchUrl(url);
}

bool VantorelVaduru::PostLaunchUrl(const wxString& url, LaunchVerdict verdict)
{
    wxLogDebug("Url : %s", LaunchUrl::WithoutCredentials(url));
    auto* window = dynamic_cast<CMainWindow*>(GetTopWindow());
    if (window == nullptr || !window->TakesLaunchUrls()) {
        LogLinkNotTaken(verdict);
        return false;
    }
    PostDecidedLaunchUrl(*window, url, verdict);
    return true;
}

void VantorelVaduru::ListenForLaunchUrls(CMainWindow& window, const DataDirectory& dataDirectory)
{
    std::shared_ptr<LaunchGate> gate = window.GetLaunchGate();
    const std::string socketDirectory = RuntimeDirectory::Choose(std::getenv("XDG_RUNTIME_DIR"), dataDirectory);
    wxString unreachable;
    switch (m_singleInstance->ListenForLaunchUrls(
        socketDirectory, [this, gate](const std::string& link) { return AnswerLink(gate, link); })) {
    case SingleInstance::Listening::Started:
        return;
    case SingleInstance::Listening::NoDirectory:
        unreachable = _("it has no private directory for its socket");
        break;
    case SingleInstance::Listening::PathTooLong:
        unreachable = wxString::Format(_("the path of its socket in %s is too long"),
                                       HtmlText::Escape(wxString::FromUTF8(socketDirectory)));
        break;
    case SingleInstance::Listening::Failed:
        unreachable = _("it cannot listen for them");
        break;
    }
    PostWorkerEvent(window, WORKER_PROGRESS,
                    wxString::Format(_("Links opened while this client runs cannot reach it: %s. Close this client "
                                       "before you open the next link."),
                                     unreachable));
}

LaunchUrlListener::LinkAnswer VantorelVaduru::AnswerLink(const std::shared_ptr<LaunchGate>& gate,
                                                         const std::string& link)
{
    const LaunchAdmission admission = gate->Admit(wxString::FromUTF8(link));
    if (admission.verdict == LaunchVerdict::Closing) {
        // The window is closing or gone: no notice would reach it.
        LogLinkNotTaken(admission.verdict);
        return LaunchUrlListener::LinkAnswer::Now(AnswerFor(admission.verdict));
    }
    if (admission.verdict != LaunchVerdict::Started) {
        // The window says why, once its thread is free; a flood brings it one notice at a time.
        if (!m_linkNoticeQueued.exchange(true)) {
            CallAfter([this, link, verdict = admission.verdict] { PostLaunchUrl(wxString::FromUTF8(link), verdict); });
        }
        return LaunchUrlListener::LinkAnswer::Now(AnswerFor(admission.verdict));
    }
    // The window takes the admitted link from its gate when its thread comes to this.
    CallAfter([this] { PostLaunchUrl(wxString(), LaunchVerdict::Started); });
    return LaunchUrlListener::LinkAnswer::Later([gate, ticket = admission.ticket] {
        const LaunchVerdict verdict = gate->AwaitTaken(
            ticket, std::chrono::duration_cast<std::chrono::milliseconds>(LaunchUrlListener::MAX_ANSWER_DELAY));
        if (verdict == LaunchVerdict::Closing) {
            LogLinkNotTaken(verdict);
        } else if (verdict == LaunchVerdict::Withdrawn) {
            wxLogWarning("A link was not started: the window did not take it within %ld seconds.",
                         static_cast<long>(LaunchUrlListener::MAX_ANSWER_DELAY.count()));
        }
        return std::string(AnswerFor(verdict));
    });
}

bool VantorelVaduru::OnCmdLineError(wxCmdLineParser&)
{
    return true;
}

void VantorelVaduru::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.SetDesc(COMMAND_LINE);
}

bool VantorelVaduru::OnCmdLineParsed(wxCmdLineParser&)
{
    return true;
}

void VantorelVaduru::OpenLogFile(const DataDirectory& directory)
{
    const wxString date = wxDateTime::Now().Format("%Y-%m-%d");
    RunLog::OpenFile(directory, LogFileName::Choose(directory, date));
}

bool VantorelVaduru::BecomeSingleInstance(const DataDirectory& dataDirectory)
{
    m_singleInstance = std::make_unique<SingleInstance>(dataDirectory);
    const wxString url = argc > 1 ? argv[1] : wxString();
    std::string error;
    const SingleInstance::Claim claim = m_singleInstance->ClaimOrHandOver(ToUtf8(url), error);
    switch (claim) {
    case SingleInstance::Claim::Client:
        return true;
    case SingleInstance::Claim::ClientAfterClosing:
        m_followsClosingClient = true;
        return true;
    case SingleInstance::Claim::AlreadyRunning:
        std::cerr << APP_NAME << " is already running." << std::endl;
        m_handOverStatus = EXIT_SUCCESS;
        return false;
    case SingleInstance::Claim::Taken:
        m_handOverStatus = EXIT_SUCCESS;
        return false;
    case SingleInstance::Claim::NoLock:
        // Without the lock nothing would keep a second client from running beside this one.
        std::cerr << APP_NAME << " did not start: " << error << ". Without its lock it cannot make sure that only one "
                  << APP_NAME << " runs." << std::endl;
        break;
    case SingleInstance::Claim::Busy:
        std::cerr << "A signing run is in progress in the running " << APP_NAME
                  << ": the link was not started. Open it again when this run has ended." << std::endl;
        break;
    case SingleInstance::Claim::Withdrawn:
        std::cerr << "The running " << APP_NAME
                  << " did not take the link in time: the link was not started. Open it again." << std::endl;
        break;
    case SingleInstance::Claim::Rejected:
        std::cerr << "The running " << APP_NAME << " did not start the link: " << error << std::endl;
        break;
    case SingleInstance::Claim::Unreachable:
        std::cerr << "Links opened while " << APP_NAME << " runs cannot reach it (" << error << "): close the running "
                  << APP_NAME << " before you open the next link." << std::endl;
        break;
    case SingleInstance::Claim::ClosingDidNotEnd:
        std::cerr << "The link was not started: " << error << ". Open it again." << std::endl;
        break;
    case SingleInstance::Claim::NoAnswer:
        std::cerr << "Could not hand the link to the running " << APP_NAME << ": " << error << std::endl;
        break;
    }
    m_handOverStatus = EXIT_FAILURE;
    return false;
}
