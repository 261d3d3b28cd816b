#include "vantorelsignerapp.h"

#include "HtmlText.h"
#include "LaunchGate.h"
#include "LaunchMessage.h"
#include "LaunchUrl.h"
#include "LogFileName.h"
#include "LogToStream.h"
#include "PrivateFiles.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "Utf8Text.h"
#include "VantorelApiHelper.h"
#include "WorkerEvents.h"
#include "appversion.h"
#include "mainwindow.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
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
    // The link is not lost: the start that brought it runs a client of its own.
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
    const wxString dataDirectory = wxStandardPaths::Get().GetUserDataDir();
    if (!CreateDataDirectory(dataDirectory)) {
        wxLogError("Failed to create data directory!");
        return false;
    }
    if (!BecomeSingleInstance(dataDirectory)) {
        // No window: OnRun ends the process with the hand-over's exit status.
        return true;
    }
    // Ready by the time the window's first request goes out.
    VantorelApiHelper::StartHttpRuntime();
    OpenLogFile(dataDirectory);
    wxLogMessage("%s V%s starting...", APP_NAME, wxString::Format("%u.%u", APP_VERSION_MAJOR, APP_VERSION_MINOR));
    if (!m_handOverRefusal.empty()) {
        wxLogMessage("The running client did not take the link (%s): this start runs a client of its own.",
                     wxString::FromUTF8(m_handOverRefusal));
    }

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
    // A start that runs beside a closing client leaves the socket to that one.
    if (m_handOverRefusal.empty()) {
        ListenForLaunchUrls(*window);
    }
    return true;
}

int VantorelVaduru::OnRun()
{
    return m_handOverStatus ? *m_handOverStatus : wxApp::OnRun();
}

int VantorelVaduru::OnExit()
{
    m_singleInstance.reset();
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
    if (window == nullptr) {
        return false;
    }
    if (!window->TakesLaunchUrls()) {
        wxLogMessage("%s", "A link arrived while the window was closing and was not taken.");
        return false;
    }
    PostDecidedLaunchUrl(*window, url, verdict);
    return true;
}

void VantorelVaduru::ListenForLaunchUrls(CMainWindow& window)
{
    std::shared_ptr<LaunchGate> gate = window.GetLaunchGate();
    const SingleInstance::Listening listening =
        m_singleInstance->ListenForLaunchUrls([this, gate](const std::string& link) { return AnswerLink(gate, link); });
    if (listening == SingleInstance::Listening::PathTooLong) {
        PostWorkerEvent(
            window, WORKER_PROGRESS,
            wxString::Format(_("Links opened while this client runs cannot reach it: the path of its socket in %s is "
                               "too long. Close this client before you open the next link."),
                             HtmlText::Escape(wxString::FromUTF8(m_singleInstance->Directory()))));
    }
}

std::string VantorelVaduru::AnswerLink(const std::shared_ptr<LaunchGate>& gate, const std::string& link)
{
    // Decided here and now: the GUI thread may be busy for long (an upload waits for the
    // service on it), and the later start must learn at once whether its link runs.
    const LaunchVerdict verdict = gate->Admit(wxString::FromUTF8(link));
    const bool tellWindow =
        verdict == LaunchVerdict::Started || (verdict != LaunchVerdict::Closing && !m_linkNoticeQueued.exchange(true));
    if (tellWindow) {
        CallAfter([this, link, verdict] {
            if (verdict != LaunchVerdict::Started) {
                m_linkNoticeQueued = false;
            }
            PostLaunchUrl(wxString::FromUTF8(link), verdict);
        });
    }
    return AnswerFor(verdict);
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

bool VantorelVaduru::CreateDataDirectory(const wxString& directory)
{
    // The log files may hold details of the user's signing runs: owner only.
    return PrivateFiles::PrepareDirectory(directory);
}

void VantorelVaduru::OpenLogFile(const wxString& directory)
{
    const wxString date = wxDateTime::Now().Format("%Y-%m-%d");
    const wxString path = LogFileName::Choose(directory, date);
    // The toolkit owns the active log target and deletes it at exit.
    std::make_unique<LogToStream>(PrivateFiles::OpenForWriting(path).release()).release();
}

bool VantorelVaduru::BecomeSingleInstance(const wxString& dataDirectory)
{
    m_singleInstance = std::make_unique<SingleInstance>(
        RuntimeDirectory::Choose(std::getenv("XDG_RUNTIME_DIR"), ToUtf8(dataDirectory)));
    if (!m_singleInstance->IsAnotherRunning()) {
        return true;
    }
    m_handOverStatus = HandOverToRunningClient();
    return !m_handOverStatus;
}

std::optional<int> VantorelVaduru::HandOverToRunningClient()
{
    const wxString url = argc > 1 ? argv[1] : wxString();
    if (url.empty()) {
        std::cerr << APP_NAME << " is already running." << std::endl;
        return EXIT_SUCCESS;
    }
    std::string error;
    switch (m_singleInstance->HandOver(ToUtf8(url), error)) {
    case SingleInstance::Handover::Taken:
        return EXIT_SUCCESS;
    case SingleInstance::Handover::Refused:
        // A closing client refuses links; the link is this start's to run rather than lost.
        m_handOverRefusal = error;
        return std::nullopt;
    case SingleInstance::Handover::Busy:
        std::cerr << "A signing run is in progress in the running " << APP_NAME
                  << ": the link was not started. Open it again when this run has ended." << std::endl;
        return EXIT_FAILURE;
    case SingleInstance::Handover::Rejected:
        std::cerr << "The running " << APP_NAME << " did not start the link: " << error << std::endl;
        return EXIT_FAILURE;
    case SingleInstance::Handover::NoAnswer:
        break;
    }
    std::cerr << "Could not hand the link to the running " << APP_NAME << ": " << error << std::endl;
    return EXIT_FAILURE;
}
