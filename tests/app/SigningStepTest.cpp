// The token step of a run (PIN check and signing) through the window: every failure the user can
// meet shows its own text, the log gets its records, and nothing is uploaded after a failure.
#include "mainwindow.h"

#include "ClientWindow.h"
#include "DialogResponder.h"
#include "EventPump.h"
#include "FaultInjectingFunctionList.h"
#include "MainWindowTestSeam.h"
#include "ServerUrlSetting.h"
#include "SoftHsmToken.h"
#include "StandinOrchestrator.h"

#include <gtest/gtest.h>

#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantorel::testing::CloseClientWindow;
using vantorel::testing::DialogResponder;
using vantorel::testing::FaultInjectingFunctionList;
using vantorel::testing::NewClientWindow;
using vantorel::testing::PumpUntil;
using vantorel::testing::SoftHsmToken;
using vantorel::testing::StandinOrchestrator;

// Keeps the records of the toolkit's log while it lives.
class RecordedLog : public wxLog {
public:
    // Installs itself as the toolkit's active log target and keeps the one it replaced, so records
    // only collect while the object lives. The destructor puts the earlier target back, which
    // means nested instances must end in reverse order.
    RecordedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~RecordedLog() override { wxLog::SetActiveTarget(m_previous); }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    // Holds every record as a level and text pair, in the order the toolkit passed them. The test
    // filters by level afterwards.
    std::vector<std::pair<wxLogLevel, wxString>> records;

protected:
    // Keeps each record whatever its level and does not hand it on to the previous target, so
    // nothing reaches the usual log output while this target is active.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        records.emplace_back(level, message);
    }

private:
    // Restored unchanged in the destructor, even when no target was active before.
    wxLog* m_previous;
};

// Describes one failure of the token step: how to set it up, and what the dialogs, pane, log and
// finalize counter must show afterwards.
struct TokenStepCase {
    const char* name;
    // Prepares the token and the faults before the run starts.
    std::function<void(SoftHsmToken&, FaultInjectingFunctionList&)> prepare;
    bool failsInPinCheck;  // true: the retry prompt follows; false: the signing step ends
    // The exact text of the second dialog, which the test also requires to be titled "Error".
    const char* message;
    const char* errorRecord;  // "" when the step logs nothing
    unsigned finalizeCalls;   // one per bracket begun, the PIN check's failed one included
};

// Lets the test framework print a case by its name instead of dumping the struct's bytes, which
// include a std::function.
void PrintTo(const TokenStepCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class TokenStepFailure : public ::testing::TestWithParam<TokenStepCase> {
protected:
    // The server address must be written before the window is created, so the run talks to
    // m_service. An assertion failure here stops the test and prints the reason.
    void SetUp() override
    {
        wxString reason;
        ASSERT_TRUE(ServerUrlSetting::Write(wxString::FromUTF8(m_service.baseUrl()), reason)) << reason;
        m_window = NewClientWindow();
        m_window->Show();
        // The window loads the token library once it is on screen.
        vantorel::testing::PumpPending();
    }

    void TearDown() override { CloseClientWindow(m_window); }

    wxString pane() const { return m_window->m_htmlWindow->ToText(); }

    SoftHsmToken m_token;
    StandinOrchestrator m_service;
    DialogResponder m_dialogs;
    // A weak reference, so it reads null if the window is destroyed before TearDown.
    wxWeakRef<CMainWindow> m_window;
};

TEST_P(TokenStepFailure, ShowsItsTextAndUploadsNothing)
{
    const TokenStepCase& step = GetParam();
    // Lives for the whole test, so the faults it injects hold through the run and its call counts
    // can be read at the end.
    FaultInjectingFunctionList faults;
    step.prepare(m_token, faults);
    const auto session = m_service.createSession({}, 0);
    // The dialogs come in a fixed order. First the PIN prompt, answered with the token's PIN. Then
    // the error dialog, closed with OK. After a PIN-check failure a third dialog asks about
    // retrying, and it is answered No so the run stops.
    m_dialogs.expect(DialogResponder::enterText(m_token.pin()));
    m_dialogs.expect(DialogResponder::reply(wxID_OK));
    const size_t dialogCount = step.failsInPinCheck ? 3 : 2;
    if (step.failsInPinCheck) {
        m_dialogs.expect(DialogResponder::reply(wxID_NO));
    }
    // Created after SetUp, so only records from the run itself are kept.
    RecordedLog log;

    // Starts the run the same way a received launch URL would.
    PostWorkerEvent(*m_window, WORKER_URL_RECEIVED, session.launchUrl);
    // The run counts as finished once every expected dialog has been shown, the status text is
    // empty, and no worker is still running. Waiting for all three avoids checking while a worker
    // could still log or upload.
    ASSERT_TRUE(PumpUntil([&] {
        return m_dialogs.shown().size() >= dialogCount && m_window->m_statusText->GetLabel().empty() &&
               !MainWindowTestSeam::HasRunningWorkers(*m_window);
    }));

    // An exact count, so an extra prompt after the failure also fails the test.
    ASSERT_EQ(m_dialogs.shown().size(), dialogCount);
    EXPECT_EQ(m_dialogs.shown()[1].title, "Error");
    EXPECT_EQ(m_dialogs.shown()[1].message, step.message);
    if (step.failsInPinCheck) {
        EXPECT_EQ(m_dialogs.shown()[2].message, "Do you want to try again?");
    }
    // "Signing." appears only when the PIN check passed. Example: NoToken fails in the PIN check,
    // so the text must be absent.
    EXPECT_EQ(pane().find("Signing.") != wxString::npos, !step.failsInPinCheck);
    EXPECT_EQ(pane().find("Uploading signature."), wxString::npos);
    EXPECT_EQ(m_service.signatureVerdict(), "none");

    std::vector<wxString> errors;
    for (const auto& [level, text] : log.records) {
        if (level == wxLOG_Error) {
            errors.push_back(text);
        }
    }
    // An empty errorRecord means the step must log no error at all. Otherwise exactly that one
    // error record is expected.
    EXPECT_EQ(errors, step.errorRecord[0] == '\0' ? std::vector<wxString>{} : std::vector<wxString>{step.errorRecord});
    EXPECT_EQ(faults.calls("C_Finalize"), step.finalizeCalls);
}

// Builds a case's preparation so the token first gets an EC key labelled "vantorel", then runs the
// case's own setup. NoSigningKey skips this helper and only creates a key with another label.
template <typename Then>
std::function<void(SoftHsmToken&, FaultInjectingFunctionList&)> signingKeyAnd(Then then)
{
    return [then](SoftHsmToken& token, FaultInjectingFunctionList& faults) {
        token.generateEcKey("vantorel");
        then(token, faults);
    };
}

// The name generator turns each case's name into its test name, so names must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenStepFailure,
    ::testing::Values(
        TokenStepCase{"PinCheckCannotInitialise", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_Initialize", CKR_DEVICE_ERROR);
                      }),
                      true, "Failed to initialize vokt library.", "C_Initialize failed: 0x30", 1},
        TokenStepCase{"NoToken", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          // Makes the slot list report zero tokens, without any call failing.
                          faults.overrideOutputLength("C_GetSlotList", 0);
                      }),
                      true, "No Tessik devices found - please insert one and try again.", "", 1},
        TokenStepCase{"TwoTokens", signingKeyAnd([](SoftHsmToken& token, FaultInjectingFunctionList&) {
                          // A second token makes slot search fail instead of picking one of the
                          // two.
                          token.initialiseAnotherToken("second");
                      }),
                      true, "Failed to find Tessik devices.", "C_GetSlotList failed: 0x150", 1},
        TokenStepCase{"SlotListFails", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_GetSlotList", CKR_DEVICE_ERROR);
                      }),
                      true, "Failed to find Tessik devices.", "C_GetSlotList failed: 0x30", 1},
        TokenStepCase{"NoSessionOpens", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_OpenSession", CKR_DEVICE_ERROR);
                      }),
                      true, "Failed to open session.", "", 1},
        TokenStepCase{"SigningCannotInitialise", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          // The extra argument 2 aims the failure past the PIN check, which passes
                          // in this case. The failure then lands in the signing step.
                          faults.failCall("C_Initialize", CKR_DEVICE_ERROR, 2);
                      }),
                      false, "Failed to check for existing key pair, code 30", "", 1},
        TokenStepCase{"NoSigningKey",
                      [](SoftHsmToken& token, FaultInjectingFunctionList&) { token.generateEcKey("another"); }, false,
                      "Unable to find the signing key pair on the Tessik device.", "", 2},
        TokenStepCase{"TwoSigningKeys", signingKeyAnd([](SoftHsmToken& token, FaultInjectingFunctionList&) {
                          token.generateEcKey("vantorel", "prime256v1", "02");
                      }),
                      false, "Device contains multiple signing keys!", "", 2},
        TokenStepCase{"KeySearchFails", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_FindObjectsInit", CKR_DEVICE_ERROR);
                      }),
                      false, "Unable to perform Tessik find operation.", "rvFindByLabelAndClass failed: 0x30", 2},
        TokenStepCase{"SignInitFails", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_SignInit", CKR_KEY_HANDLE_INVALID);
                      }),
                      false, "Failed to initialize signing of document, code 60", "", 2},
        TokenStepCase{"SignFails", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          faults.failCall("C_Sign", CKR_FUNCTION_FAILED);
                      }),
                      false, "Failed to sign document, code 6", "", 2},
        TokenStepCase{"TokenAnswersInDer", signingKeyAnd([](SoftHsmToken&, FaultInjectingFunctionList& faults) {
                          // C_Sign succeeds but returns a 72-byte result, which the window must
                          // reject as an invalid signature.
                          faults.overrideOutputLength("C_Sign", 72);
                      }),
                      false, "Failed to sign document - invalid signature returned.", "", 2}),
    [](const ::testing::TestParamInfo<TokenStepCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
