// The PIN leaves the dialog only in a self-wiping buffer and is wiped wherever a std::string has
// to carry it: no heap block freed between the dialog's answer and the end of the run still
// holds it, in UTF-8 or in the toolkit's wide characters.
#include "mainwindow.h"

#include "CSecretEntryDialog.h"
#include "ClientWindow.h"
#include "DialogResponder.h"
#include "EventPump.h"
#include "FreedMemoryWatch.h"
#include "MainWindowTestSeam.h"
#include "ServerUrlSetting.h"
#include "SoftHsmToken.h"
#include "StandinOrchestrator.h"

#include <gtest/gtest.h>

#include <wx/html/htmlwin.h>
#include <wx/weakref.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using vantorel::testing::CloseClientWindow;
using vantorel::testing::DialogResponder;
using vantorel::testing::FreedMemoryWatch;
using vantorel::testing::NewClientWindow;
using vantorel::testing::PumpUntil;
using vantorel::testing::SoftHsmToken;
using vantorel::testing::StandinOrchestrator;

const char* const PIN = "Q7v!pin-3141";

// The watch itself sees both forms of a secret in a freed block, and nothing while disarmed.
TEST(FreedMemoryWatch, SeesUtf8AndWideCopies)
{
    const std::string longPin = std::string(PIN) + " and enough more to live on the heap";
    FreedMemoryWatch watch(PIN);
    watch.arm();
    std::make_unique<std::string>(longPin).reset();
    EXPECT_EQ(watch.hits(), 1u);
    const wxString wide = wxString::FromUTF8(PIN);
    const unsigned beforeWide = watch.hits();
    std::make_unique<wxString>(wide).reset();
    EXPECT_EQ(watch.hits(), beforeWide + 1);
    watch.disarm();
    std::make_unique<std::string>(longPin).reset();
    EXPECT_EQ(watch.hits(), beforeWide + 1);
}

class InspectableSecretEntryDialog : public CSecretEntryDialog {
public:
    using CSecretEntryDialog::CSecretEntryDialog;
    const wchar_t* storage() const { return m_value.wc_str(); }
    size_t capacity() const { return m_value.capacity(); }
};

TEST(SecretEntryDialog, GivesUtf8AndWipesItsOwnCopyOverItsCapacity)
{
    for (const char* entered : {"12", "\xc3\xa4\xc3\xb6\xc3\xbc-PIN-7319-long-enough-for-the-heap"}) {
        InspectableSecretEntryDialog dialog(nullptr, "message", "caption", wxOK | wxCANCEL);
        dialog.SetValue(wxString::FromUTF8(entered));
        const wchar_t* storage = dialog.storage();
        const size_t capacity = dialog.capacity();

        const SecretBuffer pin = dialog.TakeValue();
        EXPECT_EQ(pin.view(), entered);
        EXPECT_TRUE(dialog.GetValue().empty());
        ASSERT_EQ(dialog.storage(), storage);
        for (size_t i = 0; i < capacity; ++i) {
            EXPECT_EQ(storage[i], L'\0') << entered << " at " << i;
        }
        EXPECT_EQ(0u, dialog.TakeValue().size());
    }
}

struct PinRun {
    const char* name;
    const char* pin;
    bool wrongPinFirst;  // a refused PIN and "Yes" in the retry prompt before the right one
};

void PrintTo(const PinRun& run, std::ostream* out)
{
    *out << run.name;
}

class PinSecrecy : public ::testing::TestWithParam<PinRun> {
protected:
    PinSecrecy() : m_token(GetParam().pin) {}

    void SetUp() override
    {
        m_token.generateEcKey("vantorel");
        wxString reason;
        ASSERT_TRUE(ServerUrlSetting::Write(wxString::FromUTF8(m_service.baseUrl()), reason)) << reason;
        m_window = NewClientWindow();
        m_window->Show();
        // The window loads the token library once it is on screen.
        vantorel::testing::PumpPending();
    }

    void TearDown() override { CloseClientWindow(m_window); }

    SoftHsmToken m_token;
    StandinOrchestrator m_service;
    DialogResponder m_dialogs;
    wxWeakRef<CMainWindow> m_window;
};

TEST_P(PinSecrecy, NoFreedBlockHoldsThePinAfterTheDialogAnswered)
{
    const PinRun& run = GetParam();
    FreedMemoryWatch watch(run.pin);
    // Typing into the field is the toolkit's business; the watch starts once the dialog has its text.
    const wxString typed = wxString::FromUTF8(run.pin);
    if (run.wrongPinFirst) {
        m_dialogs.expect(DialogResponder::enterText("000000"));
        m_dialogs.expect(DialogResponder::reply(wxID_OK));
        m_dialogs.expect(DialogResponder::reply(wxID_YES));
    }
    m_dialogs.expect([&typed, &watch](wxDialog& dialog) {
        dynamic_cast<wxTextEntryDialog&>(dialog).SetValue(typed);
        watch.arm();
        return static_cast<int>(wxID_OK);
    });
    const auto session = m_service.createSession(m_token.publicKeyPem("vantorel"), 0);

    PostWorkerEvent(*m_window, WORKER_URL_RECEIVED, session.launchUrl);
    ASSERT_TRUE(PumpUntil([&] {
        return m_window->m_htmlWindow->ToText().find("Done.") != wxString::npos &&
               !MainWindowTestSeam::HasRunningWorkers(*m_window);
    }));
    watch.disarm();

    EXPECT_EQ(m_service.signatureVerdict(), "verified");
    EXPECT_EQ(m_dialogs.pending(), 0u);
    EXPECT_EQ(watch.hits(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pins, PinSecrecy,
                         ::testing::Values(PinRun{"ShortPinInsideTheStringObject", "Q7v!pin-3141", false},
                                           PinRun{"LongPinOnTheHeap", "Q7v!pin-3141-5926-5358-9793-2384", false},
                                           PinRun{"NonAsciiPin", "\xc3\xa4\xc3\xb6\xc3\xbc-7319", false},
                                           PinRun{"AfterAWrongPinAndRetry", "Q7v!pin-3141", true}),
                         [](const ::testing::TestParamInfo<PinRun>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
