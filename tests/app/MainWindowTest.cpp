#include "mainwindow.h"

#include "ClientSettings.h"
#include "ClientWindow.h"
#include "ControlCharacters.h"
#include "DialogResponder.h"
#include "EventPump.h"
#include "FaultInjectingFunctionList.h"
#include "MainWindowTestSeam.h"
#include "ServerUrlSetting.h"
#include "SoftHsmToken.h"
#include "StandinOrchestrator.h"
#include "TemporaryDirectory.h"
#include "TmpfsMount.h"
#include "UniqueFd.h"
#include "Utf8Text.h"
#include "vantorelsignerapp.h"
#include "workerthread.h"

#include <gtest/gtest.h>

#include "api/ApiConfiguration.h"

#include <wx/fileconf.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/uri.h>
#include <wx/weakref.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using vantorel::testing::CloseClientWindow;
using vantorel::testing::DialogResponder;
using vantorel::testing::FaultInjectingFunctionList;
using vantorel::testing::NewClientWindow;
using vantorel::testing::PumpPending;
using vantorel::testing::PumpUntil;
using vantorel::testing::ScriptedResponse;
using vantorel::testing::SoftHsmToken;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::StandinSession;
using vantorel::testing::TmpfsMount;

const char* const SESSIONS = "/api/v1/signature-sessions/";

bool Contains(const wxString& text, const wxString& part)
{
    return text.find(part) != wxString::npos;
}

// The session's link as the service writes it when it names no server of its own.
std::string LinkWithoutApi(const StandinSession& session)
{
    return "vantorel-signer://sign?token=" + session.token + "&jwt=" + session.jwt;
}

ScriptedResponse JsonAnswer(const std::string& body)
{
    ScriptedResponse answer;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = body;
    return answer;
}

// "Reports" in Persian: a zero-width non-joiner keeps its last letter from joining the plural
// ending, as the word is written.
const char* const PERSIAN_REPORTS = "\xDA\xAF\xD8\xB2\xD8\xA7\xD8\xB1\xD8\xB4\xE2\x80\x8C\xD9\x87\xD8\xA7";

// What this process writes to its error output (the test program's log target writes the window's
// records there) while it lives, kept in a file; the error output comes back when it goes.
class ErrorOutputCapture {
public:
    ErrorOutputCapture()
    {
        std::fflush(stderr);
        const UniqueFd file(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!m_saved || !file || ::dup2(file.get(), STDERR_FILENO) < 0) {
            throw std::runtime_error("cannot capture the error output in " + m_path);
        }
    }

    ~ErrorOutputCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved.get(), STDERR_FILENO);
    }

    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

    // Every record logged so far, those of other threads among them.
    std::string text() const
    {
        wxLog::FlushActive();
        std::fflush(stderr);
        std::ifstream file(m_path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    vantorel::testing::TemporaryDirectory m_directory{"error-output"};
    std::string m_path = (m_directory.path() / "stderr").string();
    UniqueFd m_saved{::dup(STDERR_FILENO)};
};

// The pane's line for a link that arrived during a run.
const char* const NOT_STARTED = "A signing run is in progress: the new link was not started.";

// The window of the client against the stand-in service (the configured server) and a soft
// token with the signing key, with a person's dialog answers scripted.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_token.generateEcKey("vantorel");
        wxString reason;
        ASSERT_TRUE(ServerUrlSetting::Write(wxString::FromUTF8(m_service.baseUrl()), reason)) << reason;
        m_window = NewClientWindow();
        m_window->Show();
        PumpPending();
    }

    void TearDown() override { CloseClientWindow(m_window); }

    void post(EWorkerCode code, const wxString& text = wxString())
    {
        PostWorkerEvent(*m_window, code, text);
        PumpPending();
    }

    wxString pane() const { return m_window->m_htmlWindow->ToText(); }

    StandinSession newSession(int readyAfter)
    {
        return m_service.createSession(m_token.publicKeyPem("vantorel"), readyAfter);
    }

    bool runEnded(const wxString& lastLine)
    {
        return PumpUntil(
            [&] { return Contains(pane(), lastLine) && !MainWindowTestSeam::HasRunningWorkers(*m_window); });
    }

    std::vector<std::string> roadTargets(const std::string& token) const
    {
        std::vector<std::string> targets;
        for (const auto& request : m_service.requests()) {
            if (request.target.find(token) != std::string::npos) {
                targets.push_back(request.method + " " + request.target.substr(request.target.rfind('/')));
            }
        }
        return targets;
    }

    // The error dialog's message for a session whose acceptance fails with this reason phrase.
    wxString errorForReason(const std::string& reason)
    {
        const StandinSession session = newSession(0);
        ScriptedResponse teapot = JsonAnswer("{}");
        teapot.status = 418;
        teapot.reason = reason;
        m_service.script("POST", std::string(SESSIONS) + session.token + "/accept", {teapot});
        m_dialogs.expect(DialogResponder::reply(wxID_OK));
        post(WORKER_URL_RECEIVED, LinkWithoutApi(session));
        EXPECT_TRUE(
            PumpUntil([&] { return !m_dialogs.shown().empty() && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
        return m_dialogs.shown().empty() ? wxString() : m_dialogs.shown().back().message;
    }

    SoftHsmToken m_token;
    StandinOrchestrator m_service;
    DialogResponder m_dialogs;
    wxWeakRef<CMainWindow> m_window;
};

TEST_F(MainWindowTest, UnknownCodeChangesNothing)
{
    const wxString before = pane();
    post(static_cast<EWorkerCode>(5), "ignored");
    EXPECT_EQ(before, pane());
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(MainWindowTest, FailureShowsTheMessageAndResetsTheWindow)
{
    m_window->m_statusText->SetLabel("busy");
    m_window->m_gauge->SetValue(50);
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    post(WORKER_FAILED, "the reason");
    ASSERT_EQ(1u, m_dialogs.shown().size());
    EXPECT_EQ("Error", m_dialogs.shown()[0].title);
    EXPECT_EQ("the reason", m_dialogs.shown()[0].message);
    EXPECT_EQ("", m_window->m_statusText->GetLabel());
    EXPECT_EQ(0, m_window->m_gauge->GetValue());
}

TEST_F(MainWindowTest, ProgressTextIsHtml)
{
    m_window->SendMessage("<b>bold</b> step");
    PumpPending();
    EXPECT_TRUE(Contains(pane(), "bold step"));
    EXPECT_FALSE(Contains(pane(), "<b>"));
}

TEST_F(MainWindowTest, ClosingWindowIgnoresEvents)
{
    const wxString before = pane();
    m_window->m_closing = true;
    m_window->SendMessage("not sent");
    post(WORKER_FAILED, "not shown");
    post(WORKER_PROGRESS, "not appended");
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_EQ(before, pane());
}

TEST_F(MainWindowTest, ExceptionEscapingAJobReachesTheUser)
{
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    auto thread = std::make_unique<CWorkerThread>(
        m_window.get(), std::make_shared<std::string>("t"),
        [](CMainWindow&, std::shared_ptr<void>&) { throw std::runtime_error("job broke"); });
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Run());
    thread.release();
    ASSERT_TRUE(
        PumpUntil([this] { return !m_dialogs.shown().empty() && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
    EXPECT_EQ("job broke", m_dialogs.shown()[0].message);
    EXPECT_EQ(0, m_window->m_gauge->GetValue());
}

TEST_F(MainWindowTest, UpdateLinkFromTheServerStaysText)
{
    post(WORKER_UPDATE_REQUIRED, "https://downloads.example/x'><b>injected</b><a href='");
    EXPECT_TRUE(Contains(pane(), "a newer version of the signing application."));
    EXPECT_FALSE(Contains(pane(), "injected"));
    EXPECT_EQ(0, m_window->m_gauge->GetValue());
}

TEST_F(MainWindowTest, UpdateLinkKeepsItsTarget)
{
    post(WORKER_UPDATE_REQUIRED, "https://downloads.example/get?app=vaduru&v=2");
    wxString href;
    const wxHtmlContainerCell* page = m_window->m_htmlWindow->GetInternalRepresentation();
    for (wxHtmlTerminalCellsInterator cell(page->GetFirstTerminal(), page->GetLastTerminal()); cell; ++cell) {
        if (const wxHtmlLinkInfo* link = cell->GetLink()) {
            href = link->GetHref();
        }
    }
    EXPECT_EQ("https://downloads.example/get?app=vaduru&v=2", href);
}

TEST_F(MainWindowTest, LinkFromTheDesktopReachesTheWindow)
{
    wxGetApp().MacOpenURL("vantorel-signer://sign?no-token");
    PumpPending();
    EXPECT_TRUE(Contains(pane(), "Failed to parse parameters."));
}

TEST_F(MainWindowTest, MalformedLinkIsAParseFailure)
{
    m_window->m_token = "earlier";
    post(WORKER_URL_RECEIVED, "vantorel-signer://sign?token=jwt=x");
    EXPECT_TRUE(Contains(pane(), "Failed to parse parameters."));
    EXPECT_EQ("earlier", m_window->m_token);
    EXPECT_FALSE(MainWindowTestSeam::HasRunningWorkers(*m_window));
}

TEST_F(MainWindowTest, LinkNamingAForeignServerIsRefused)
{
    m_window->m_token = "earlier";
    post(WORKER_URL_RECEIVED, "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2Fevil.example%2F%3Cb%3E");
    EXPECT_TRUE(Contains(pane(), "evil.example"));
    EXPECT_TRUE(Contains(pane(), "refused"));
    EXPECT_EQ("earlier", m_window->m_token);
    EXPECT_EQ("", m_window->m_api.authorization);
    EXPECT_FALSE(MainWindowTestSeam::HasRunningWorkers(*m_window));
    EXPECT_TRUE(m_service.requests().empty());
}

// Texts from a link or a server once turned the pane's line and the error dialog around (a
// right-to-left override before a host name, or in a reason phrase) or broke their lines.
// The test program's own log target (the client's target for the error output) escapes them as
// well: it once wrote them as they came.
TEST_F(MainWindowTest, TextsFromLinksAndServersCannotTurnALineAround)
{
    const ErrorOutputCapture errorOutput;
    const wxString rightToLeft = wxString::FromUTF8("\xE2\x80\xAE");
    post(WORKER_URL_RECEIVED,
         "vantorel-signer://sign?token=abc&jwt=xyz&api=%E2%80%AEhttps%3A%2F%2FATTACKER.example%2F%2Coriginal.com");
    EXPECT_TRUE(Contains(pane(), "\\u202ehttps://ATTACKER.example/,original.com")) << pane();
    EXPECT_FALSE(Contains(pane(), rightToLeft));

    const wxString message = errorForReason("\xE2\x80\xAE"
                                            "deifirev tnemucod");
    EXPECT_TRUE(Contains(message, "\\u202edeifirev tnemucod")) << message;
    EXPECT_FALSE(Contains(message, rightToLeft)) << message;

    const std::string logged = errorOutput.text();
    // Shown escaped: a failure must not turn the test log's lines around either.
    const std::string shown = ToUtf8(ControlCharacters::Escape(wxString::FromUTF8(logged)));
    EXPECT_NE(std::string::npos, logged.find("\\u202ehttps://ATTACKER.example/,original.com")) << shown;
    EXPECT_EQ(std::string::npos, logged.find("\xE2\x80\xAE")) << shown;
}

// Once a server is configured, a link may name that server only: the built-in servers are
// trusted for links only while none is configured.
TEST_F(MainWindowTest, LinkNamingABuiltInServerIsRefusedOnceAServerIsConfigured)
{
    for (const char* builtIn : {STARTUP_DEFAULT_SERVER_URL, VantorelApiHelper::DEFAULT_BASE_URL}) {
        SCOPED_TRACE(builtIn);
        const wxString host = wxURI(builtIn).GetServer();
        post(WORKER_URL_RECEIVED, "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2F" + host);
        EXPECT_TRUE(Contains(pane(), "The link names the server " + host + ", which is not the configured server"));
        EXPECT_FALSE(MainWindowTestSeam::HasRunningWorkers(*m_window));
    }
    EXPECT_TRUE(m_service.requests().empty());
}

// After a few runs the current run's lines were below the visible part of the pane.
TEST_F(MainWindowTest, PaneKeepsItsNewestLineInView)
{
    for (int line = 0; line < 60; ++line) {
        post(WORKER_PROGRESS, wxString::Format("line %d", line));
    }
    const wxHtmlWindow& shown = *m_window->m_htmlWindow;
    int unitX = 0, unitY = 0;
    shown.GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitY, 0);
    EXPECT_GT(shown.GetViewStart().y, 0);
    const int visibleBottom = shown.GetViewStart().y * unitY + shown.GetClientSize().GetHeight();
    EXPECT_GE(visibleBottom + unitY, shown.GetVirtualSize().GetHeight());
}

TEST_F(MainWindowTest, UpdateQueryWithoutAUsableAnswerIsAnUnknownError)
{
    const StandinSession session = newSession(0);
    ScriptedResponse garbled;
    garbled.headers = {{"Content-Type", "application/json"}};
    garbled.body = "this is not json";
    m_service.script("GET", "/api/update", {garbled});
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(
        PumpUntil([&] { return !m_dialogs.shown().empty() && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
    EXPECT_EQ("Failed to accept document for signing - unknown error.", m_dialogs.shown()[0].message);
    EXPECT_TRUE(roadTargets(session.token).empty());
}

TEST_F(MainWindowTest, WholeRunSignsAndUploads)
{
    const StandinSession session = newSession(1);
    m_dialogs.expect(DialogResponder::enterText(m_token.pin()));
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(runEnded("Done."));
    EXPECT_EQ("verified", m_service.signatureVerdict());
    EXPECT_EQ(session.token, m_window->m_token);
    EXPECT_EQ("Bearer " + session.jwt, m_window->m_api.authorization);
    EXPECT_TRUE(Contains(pane(), "Connecting to: " + m_service.baseUrl()));
    EXPECT_EQ("", m_window->m_statusText->GetLabel());
    EXPECT_EQ((std::vector<std::string>{"POST /accept", "GET /ready-for-signing", "GET /ready-for-signing",
                                        "GET /download-document", "POST /upload-signature"}),
              roadTargets(session.token));
}

TEST_F(MainWindowTest, WrongPinThenRetry)
{
    const StandinSession session = newSession(0);
    m_dialogs.expect(DialogResponder::enterText("000000"));
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    m_dialogs.expect(DialogResponder::reply(wxID_YES));
    m_dialogs.expect(DialogResponder::enterText(m_token.pin()));
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(runEnded("Done."));
    ASSERT_EQ(4u, m_dialogs.shown().size());
    EXPECT_EQ("PIN required", m_dialogs.shown()[0].title);
    EXPECT_EQ("Vokt Login failed.", m_dialogs.shown()[1].message);
    EXPECT_EQ("Do you want to try again?", m_dialogs.shown()[2].message);
    EXPECT_EQ("Retry", m_dialogs.shown()[2].title);
    EXPECT_EQ("verified", m_service.signatureVerdict());
}

TEST_F(MainWindowTest, LockedPinOffersNoRetry)
{
    FaultInjectingFunctionList faults;
    faults.failEveryCall("C_Login", CKR_PIN_LOCKED);
    const StandinSession session = newSession(0);
    m_dialogs.expect(DialogResponder::enterText(m_token.pin()));
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(
        PumpUntil([&] { return m_dialogs.shown().size() >= 2 && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
    PumpPending();
    ASSERT_EQ(2u, m_dialogs.shown().size());
    EXPECT_EQ("Vokt Login failed.", m_dialogs.shown()[1].message);
    EXPECT_FALSE(Contains(pane(), "Signing."));
    EXPECT_EQ("none", m_service.signatureVerdict());
}

TEST_F(MainWindowTest, CancelAndNoTouchesNoToken)
{
    FaultInjectingFunctionList faults;
    const StandinSession session = newSession(0);
    m_dialogs.expect(DialogResponder::reply(wxID_CANCEL));
    m_dialogs.expect(DialogResponder::reply(wxID_NO));
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(
        PumpUntil([&] { return m_dialogs.shown().size() >= 2 && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
    EXPECT_EQ(0u, faults.calls("C_Initialize"));
    EXPECT_FALSE(Contains(pane(), "Signing."));
    EXPECT_EQ("", m_window->m_statusText->GetLabel());
}

// A link that arrives during a run is not started by itself, then or later: the next PIN
// dialog would look like the running run's, and the user would sign the page's own session.
TEST_F(MainWindowTest, LinksDuringARunAreNotStarted)
{
    const StandinSession first = newSession(2);
    const StandinSession second = newSession(0);
    const StandinSession third = newSession(0);
    m_dialogs.expect([&](wxDialog& dialog) {
        // One more link while the PIN dialog is up.
        wxThreadEvent link(wxEVT_THREAD, WORKER_EVENT_ID);
        link.SetInt(WORKER_URL_RECEIVED);
        link.SetString(third.launchUrl);
        m_window->ProcessWindowEvent(link);
        return DialogResponder::enterText(m_token.pin())(dialog);
    });
    post(WORKER_URL_RECEIVED, first.launchUrl);
    post(WORKER_URL_RECEIVED, second.launchUrl);
    EXPECT_TRUE(Contains(pane(), NOT_STARTED));
    EXPECT_EQ(first.token, m_window->m_token);
    ASSERT_TRUE(runEnded("Done."));
    // Time for a link that was held to start after the run.
    PumpUntil([] { return false; }, 1500);

    EXPECT_EQ(first.token, m_window->m_token);
    EXPECT_TRUE(roadTargets(second.token).empty());
    EXPECT_TRUE(roadTargets(third.token).empty());
    EXPECT_EQ(1u, m_dialogs.shown().size());
    size_t refusals = 0;
    for (wxString rest = pane(); Contains(rest, NOT_STARTED); rest = rest.Mid(rest.find(NOT_STARTED) + 1)) {
        ++refusals;
    }
    EXPECT_EQ(2u, refusals);
}

// Before the PIN is asked for, the user sees what is about to be signed and for which server,
// as text: the name comes from the server.
TEST_F(MainWindowTest, DocumentAndServerAreShownBeforeThePinIsAskedFor)
{
    const StandinSession session = newSession(0);
    m_service.script(
        "GET", std::string(SESSIONS) + session.token + "/ready-for-signing",
        {JsonAnswer("{\"id\":1,\"name\":\"<b>Q3 & report</b>.pdf\\nServer: trusted.example\",\"sessionId\":\"" +
                    session.token + "\"}")});
    m_service.script("GET", std::string(SESSIONS) + session.token + "/download-document",
                     {JsonAnswer("{\"data\":\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\"}")});
    m_dialogs.expect(DialogResponder::reply(wxID_CANCEL));
    m_dialogs.expect(DialogResponder::reply(wxID_NO));
    post(WORKER_URL_RECEIVED, LinkWithoutApi(session));
    ASSERT_TRUE(
        PumpUntil([&] { return m_dialogs.shown().size() >= 2 && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));

    const wxString shownName = "<b>Q3 & report</b>.pdf\\x0aServer: trusted.example";
    const wxString host = wxURI(wxString::FromUTF8(m_service.baseUrl())).GetServer();
    EXPECT_EQ("PIN required", m_dialogs.shown()[0].title);
    // The dialog's lines, without the blank one between the prompt and the rest.
    EXPECT_EQ(ToUtf8("Please enter the Tessik device PIN\nDocument: " + shownName + "\nServer: " + host),
              ToUtf8(m_dialogs.shown()[0].message));
    EXPECT_TRUE(Contains(pane(), "Document ready.\nDocument: " + shownName + "\nServer: " + host)) << ToUtf8(pane());
}

// Names and messages are shown as their writers wrote them, joiners included; a host name has
// no use for an invisible character and shows its escape.
TEST_F(MainWindowTest, NamesKeepTheirJoinersWhileHostsShowTheirEscapes)
{
    // Without a scheme the refusal line names the link's text itself (with one, the URL parser
    // would show the host's bytes percent-encoded).
    post(WORKER_URL_RECEIVED, "vantorel-signer://sign?token=abc&jwt=xyz&api=pay%E2%80%8Cpal.example");
    EXPECT_TRUE(Contains(pane(), "The link names the server pay\\u200cpal.example,")) << ToUtf8(pane());

    const StandinSession session = newSession(0);
    m_service.script("GET", std::string(SESSIONS) + session.token + "/ready-for-signing",
                     {JsonAnswer("{\"id\":1,\"name\":\"" + std::string(PERSIAN_REPORTS) + ".pdf\",\"sessionId\":\"" +
                                 session.token + "\"}")});
    m_dialogs.expect(DialogResponder::reply(wxID_CANCEL));
    m_dialogs.expect(DialogResponder::reply(wxID_NO));
    post(WORKER_URL_RECEIVED, LinkWithoutApi(session));
    ASSERT_TRUE(
        PumpUntil([&] { return m_dialogs.shown().size() >= 2 && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));

    const wxString shownName = wxString::FromUTF8("Document: " + std::string(PERSIAN_REPORTS) + ".pdf\n");
    EXPECT_EQ("PIN required", m_dialogs.shown()[0].title);
    EXPECT_TRUE(Contains(m_dialogs.shown()[0].message, shownName)) << ToUtf8(m_dialogs.shown()[0].message);
    EXPECT_TRUE(Contains(pane(), shownName)) << ToUtf8(pane());
}

// A long name is cut short where it is shown: a joiner that the cut parts from its next letter
// hides at the end of the name, and is shown as its escape.
TEST_F(MainWindowTest, CutNameEndsInNoHiddenJoiner)
{
    const std::string name = std::string(119, 'a') + "\xE2\x80\x8C" + std::string(10, 'b');
    const StandinSession session = newSession(0);
    m_service.script("GET", std::string(SESSIONS) + session.token + "/ready-for-signing",
                     {JsonAnswer("{\"id\":1,\"name\":\"" + name + "\",\"sessionId\":\"" + session.token + "\"}")});
    m_dialogs.expect(DialogResponder::reply(wxID_CANCEL));
    m_dialogs.expect(DialogResponder::reply(wxID_NO));
    post(WORKER_URL_RECEIVED, LinkWithoutApi(session));
    ASSERT_TRUE(
        PumpUntil([&] { return m_dialogs.shown().size() >= 2 && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));

    const wxString shownName = wxString::FromUTF8("Document: " + std::string(119, 'a') + "\\u200c\xE2\x80\xA6\n");
    EXPECT_TRUE(Contains(m_dialogs.shown()[0].message, shownName)) << ToUtf8(m_dialogs.shown()[0].message);
    EXPECT_TRUE(Contains(pane(), shownName)) << ToUtf8(pane());
}

TEST_F(MainWindowTest, ServerMessagesKeepTheirJoiners)
{
    const wxString message = errorForReason(PERSIAN_REPORTS);
    EXPECT_TRUE(Contains(message, wxString::FromUTF8(PERSIAN_REPORTS))) << ToUtf8(message);
}

// A link's base URL is for its own run: the next link without one goes to the configured
// server, wherever the facade was sent before.
TEST_F(MainWindowTest, EveryRunStartsFromTheConfiguredServer)
{
    m_window->m_api.SetBaseURL("https://127.0.0.1:1");
    const StandinSession session = newSession(0);
    m_dialogs.expect(DialogResponder::enterText(m_token.pin()));
    post(WORKER_URL_RECEIVED, LinkWithoutApi(session));
    ASSERT_TRUE(runEnded("Done."));
    EXPECT_EQ("verified", m_service.signatureVerdict());
    EXPECT_EQ(m_service.baseUrl(), m_window->m_api.configuration->getBaseUrl());
}

// Only web links are opened, and only in the browser: a link from the server must not replace
// the pane with a local file.
TEST_F(MainWindowTest, PaneOpensNoOtherLink)
{
    const vantorel::testing::TemporaryDirectory directory("app-pane-link-");
    const std::string file = (directory.path() / "local.html").string();
    std::ofstream(file) << "<p>local file content</p>";
    for (const std::string& target : {"file://" + file, file, std::string("ftp://127.0.0.1:1/x.html")}) {
        SCOPED_TRACE(target);
        post(WORKER_UPDATE_REQUIRED, wxString::FromUTF8(target));
        m_window->m_htmlWindow->OnHTMLLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(target)));
        PumpPending();
        EXPECT_FALSE(Contains(pane(), "local file content"));
        EXPECT_TRUE(Contains(pane(), "a newer version of the signing application."));
    }
}

TEST_F(MainWindowTest, ClosingDuringPollingDestroysTheWindowAfterItsWorker)
{
    const StandinSession session = newSession(100000);
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(PumpUntil([this] { return m_window->m_statusText->GetLabel() == "Waiting for location data..."; }));
    m_window->Close();
    EXPECT_FALSE(m_window && m_window->IsShown());
    ASSERT_TRUE(PumpUntil([this] { return !m_window; }));
}

TEST_F(MainWindowTest, ClosingDuringARequestWaitsForTheWorker)
{
    const StandinSession session = newSession(0);
    ScriptedResponse slow;
    slow.delayMs = 1500;
    slow.headers = {{"Content-Type", "application/json"}};
    slow.body = "{}";
    m_service.script("POST", std::string(SESSIONS) + session.token + "/accept", {slow});
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(PumpUntil([&] { return !roadTargets(session.token).empty(); }));
    m_window->Close();
    PumpPending();
    ASSERT_TRUE(m_window);
    EXPECT_FALSE(m_window->IsShown());
    EXPECT_TRUE(MainWindowTestSeam::HasRunningWorkers(*m_window));
    ASSERT_TRUE(PumpUntil([this] { return !m_window; }));
}

TEST_F(MainWindowTest, ClosingDuringAnUnansweredRequestCancelsIt)
{
    // Neither the client's time-out nor the answer would end the call for minutes.
    vantorel::testing::SetRequestTimeout(m_window->m_api, std::chrono::minutes(10));
    const StandinSession session = newSession(0);
    ScriptedResponse unanswered;
    unanswered.delayMs = 120000;
    unanswered.headers = {{"Content-Type", "application/json"}};
    unanswered.body = "{}";
    m_service.script("POST", std::string(SESSIONS) + session.token + "/accept", {unanswered});
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(PumpUntil([&] { return !roadTargets(session.token).empty(); }));

    m_window->Close();

    ASSERT_TRUE(PumpUntil([this] { return !m_window; }));
}

// A closing window would drop a link unseen: it refuses it, so that the start that brought the
// link runs a client of its own; the request in flight is cancelled and the window goes.
TEST_F(MainWindowTest, ClosingWindowRefusesLinks)
{
    vantorel::testing::SetRequestTimeout(m_window->m_api, std::chrono::minutes(10));
    const StandinSession session = newSession(0);
    const StandinSession later = newSession(0);
    ScriptedResponse unanswered = JsonAnswer("{}");
    unanswered.delayMs = 120000;
    m_service.script("POST", std::string(SESSIONS) + session.token + "/accept", {unanswered});
    post(WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(PumpUntil([&] { return !roadTargets(session.token).empty(); }));

    m_window->Close();
    ASSERT_TRUE(m_window);
    EXPECT_FALSE(wxGetApp().PostLaunchUrl(later.launchUrl));

    ASSERT_TRUE(PumpUntil([this] { return !m_window; }));
    EXPECT_TRUE(roadTargets(later.token).empty());
}

TEST_F(MainWindowTest, PreferencesAcceptHttpsOrLoopbackHttpOnly)
{
    const wxString stored = ServerUrlSetting::Read("absent");
    for (const char* refused :
         {"ftp://orchestrator.example", "http://orchestrator.example", "HTTPS://x.example", "http:"}) {
        m_dialogs.expect(DialogResponder::enterText(refused));
        m_dialogs.expect(DialogResponder::reply(wxID_OK));
        wxCommandEvent click(wxEVT_MENU, wxID_PREFERENCES);
        m_window->ProcessWindowEvent(click);
        EXPECT_EQ("Invalid user server URL.", m_dialogs.shown().back().message) << refused;
        EXPECT_EQ(stored, ServerUrlSetting::Read("absent")) << refused;
    }
    m_dialogs.expect(DialogResponder::enterText("https://127.0.0.1:1"));
    wxCommandEvent click(wxEVT_MENU, wxID_PREFERENCES);
    m_window->ProcessWindowEvent(click);
    EXPECT_EQ("https://127.0.0.1:1", ServerUrlSetting::Read("absent"));
    // The configured server is now trusted in links (and answers nobody: a connection error).
    const size_t shown = m_dialogs.shown().size();
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    post(WORKER_URL_RECEIVED, "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2F127.0.0.1%3A1");
    EXPECT_FALSE(Contains(pane(), "refused"));
    ASSERT_TRUE(PumpUntil(
        [&] { return m_dialogs.shown().size() > shown && !MainWindowTestSeam::HasRunningWorkers(*m_window); }));
    EXPECT_TRUE(Contains(m_dialogs.shown().back().message, "Failed to accept document for signing: Connection error"));
}

// A URL that cannot be saved says so, and why: the dialog once closed as if it were saved, and the
// next start went back to the server saved before without a word. This window uses it all the same.
class MainWindowSettingsFault : public MainWindowTest {
protected:
    MainWindowSettingsFault()
        : m_settings(ToUtf8(wxFileConfig::GetLocalFileName(APP_NAME, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR)))
    {
    }
    ~MainWindowSettingsFault() override { std::filesystem::remove_all(m_settings); }

    // Enters a URL in the Preferences; the message that follows says it was not saved, and why.
    void expectNotSaved(const std::string& reason)
    {
        const size_t before = m_dialogs.shown().size();
        m_dialogs.expect(DialogResponder::enterText("https://127.0.0.1:2"));
        m_dialogs.expect(DialogResponder::reply(wxID_OK));
        wxCommandEvent click(wxEVT_MENU, wxID_PREFERENCES);
        m_window->ProcessWindowEvent(click);
        ASSERT_EQ(before + 2, m_dialogs.shown().size());
        EXPECT_EQ("Error", m_dialogs.shown().back().title);
        const wxString message = m_dialogs.shown().back().message;
        EXPECT_TRUE(message.StartsWith("The server URL could not be saved (")) << message;
        EXPECT_TRUE(Contains(message, wxString::FromUTF8(reason))) << message;
        EXPECT_TRUE(message.EndsWith("): it holds for this run only.")) << message;
        EXPECT_EQ("https://127.0.0.1:2", m_window->m_api.configuration->getBaseUrl());
    }

    const std::filesystem::path m_settings;
};

TEST_F(MainWindowSettingsFault, ADirectoryInTheFilesPlaceIsNamed)
{
    std::filesystem::remove(m_settings);
    std::filesystem::create_directories(m_settings / "content");
    expectNotSaved(m_settings.string() + " cannot be replaced by the settings file (Is a directory)");
}

TEST_F(MainWindowSettingsFault, AFullDiskIsNamed)
{
    namespace fs = std::filesystem;
    const TmpfsMount disk("64k");
    VANTOREL_SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.fill()) << std::strerror(errno);
    // The user's own link to a directory of the user's is followed: the data directory on the disk.
    const fs::path dataDirectory = m_settings.parent_path();
    const fs::path keptAside = dataDirectory.string() + ".kept";
    fs::rename(dataDirectory, keptAside);
    // Back in its place, whatever the test finds, for the tests after it.
    const struct KeptAside {
        fs::path link;
        fs::path kept;
        ~KeptAside()
        {
            std::error_code ignored;
            fs::remove(link, ignored);
            fs::rename(kept, link, ignored);
        }
    } back{dataDirectory, keptAside};
    fs::create_directory_symlink(disk.path(), dataDirectory);
    expectNotSaved("(error 28: No space left on device)");
}

// The stored server URL meets the rule of the Preferences, or no run starts: the bearer must not
// go out in clear text to another computer.
TEST(MainWindowStoredServer, IsCheckedAtStart)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://orchestrator.example", false}, {"HTTPS://orchestrator.example", false},
        {"ftp://orchestrator.example", false},  {"", false},
        {"http://127.0.0.1:1", true},           {"https://orchestrator.example", true}};
    for (const auto& [stored, usable] : cases) {
        SCOPED_TRACE(stored);
        wxString reason;
        ASSERT_TRUE(ServerUrlSetting::Write(stored, reason)) << reason;
        DialogResponder dialogs;
        wxWeakRef<CMainWindow> window = NewClientWindow();
        PumpPending();
        EXPECT_EQ(!usable, Contains(window->m_htmlWindow->ToText(), "cannot be used"));
        EXPECT_EQ(usable, window->m_api.configuration->getBaseUrl() == stored);
        if (!usable) {
            PostWorkerEvent(*window, WORKER_URL_RECEIVED, "vantorel-signer://sign?token=abc&jwt=xyz");
            PumpPending();
            EXPECT_TRUE(Contains(window->m_htmlWindow->ToText(), "The link was not started"));
            EXPECT_FALSE(MainWindowTestSeam::HasRunningWorkers(*window));
            EXPECT_EQ("", window->m_token);
        }
        CloseClientWindow(window);
    }
}

TEST(MainWindowFirstStart, UsesTheStartupDefaultWhilePreferencesProposeTheDialogDefault)
{
    {
        wxFileConfig store(APP_NAME, wxEmptyString, wxEmptyString, wxEmptyString,
                           wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_SUBDIR);
        store.DeleteEntry("/Connection/ServerURL");
    }
    DialogResponder dialogs;
    wxString proposed;
    dialogs.expect([&proposed](wxDialog& dialog) {
        proposed = dynamic_cast<wxTextEntryDialog&>(dialog).GetValue();
        return static_cast<int>(wxID_CANCEL);
    });
    wxWeakRef<CMainWindow> window = NewClientWindow();
    EXPECT_EQ(STARTUP_DEFAULT_SERVER_URL, window->m_api.configuration->getBaseUrl());
    // No server configured: links may name either built-in server.
    for (const char* builtIn : {STARTUP_DEFAULT_SERVER_URL, VantorelApiHelper::DEFAULT_BASE_URL}) {
        const wxString link =
            "vantorel-signer://sign?token=abc&jwt=xyz&api=https%3A%2F%2F" + wxURI(builtIn).GetServer();
        EXPECT_EQ(LaunchVerdict::Started, window->GetLaunchGate()->Admit(link).verdict) << builtIn;
        window->GetLaunchGate()->EndRun();
    }

    wxCommandEvent click(wxEVT_MENU, wxID_PREFERENCES);
    window->ProcessWindowEvent(click);
    EXPECT_EQ(VantorelApiHelper::DEFAULT_BASE_URL, proposed);
    EXPECT_NE(wxString(STARTUP_DEFAULT_SERVER_URL), proposed);
    EXPECT_EQ(STARTUP_DEFAULT_SERVER_URL, window->m_api.configuration->getBaseUrl());
    EXPECT_EQ("absent", ServerUrlSetting::Read("absent"));

    CloseClientWindow(window);
}

}  // namespace
