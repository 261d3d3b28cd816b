// Links that later starts hand over while the window closes: a link answered "OK" has started its
// run; a link answered anything else never runs.
#include "DataDirectory.h"
#include "mainwindow.h"

#include "ClientWindow.h"
#include "EventPump.h"
#include "LaunchMessage.h"
#include "RawHandOver.h"
#include "RuntimeDirectory.h"
#include "ServerUrlSetting.h"
#include "SingleInstance.h"
#include "SingleInstancePrinter.h"
#include "StandinOrchestrator.h"
#include "TemporaryDirectory.h"
#include "vantorelsignerapp.h"

#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::HandOverRaw;
using vantorel::testing::NewClientWindow;
using vantorel::testing::PumpPending;
using vantorel::testing::PumpUntil;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::StandinSession;
using vantorel::testing::TemporaryDirectory;

struct HandedLink {
    StandinSession session;
    std::string answer;
};

// The client of one round: its window, listening on its socket through the application's own
// link handler, as a start that holds the lock does.
class ListeningClient {
public:
    ListeningClient() : m_window(NewClientWindow())
    {
        m_window->Show();
        PumpPending();
        std::string error;
        EXPECT_EQ(SingleInstance::Claim::Client, m_instance->ClaimOrHandOver(std::string(), error));
        std::shared_ptr<LaunchGate> gate = m_window->GetLaunchGate();
        EXPECT_EQ(SingleInstance::Listening::Started,
                  m_instance->ListenForLaunchUrls(m_sockets.path().string(), [gate](const std::string& link) {
                      return wxGetApp().AnswerLink(gate, link);
                  }));
    }

    std::string socketPath() const
    {
        return RuntimeDirectory::SocketPath(m_sockets.path().string(), m_data.path().string());
    }
    wxWeakRef<CMainWindow>& window() { return m_window; }

    // Closes the window, lets it go, and stops listening.
    void close()
    {
        m_window->Close();
        EXPECT_TRUE(PumpUntil([this] { return !m_window; }));
        m_instance.reset();
    }

private:
    TemporaryDirectory m_data{"handover-data"};
    TemporaryDirectory m_sockets{"handover-sockets"};
    wxWeakRef<CMainWindow> m_window;
    std::unique_ptr<SingleInstance> m_instance =
        std::make_unique<SingleInstance>(DataDirectory::Open(m_data.path().string()));
};

class LinkHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxString reason;
        ASSERT_TRUE(ServerUrlSetting::Write(wxString::FromUTF8(m_service.baseUrl()), reason)) << reason;
    }

    std::string linkOf(const StandinSession& session) const
    {
        return "vantorel-signer://sign?token=" + session.token + "&jwt=" + session.jwt;
    }

    bool reachedTheService(const StandinSession& session) const
    {
        for (const auto& request : m_service.requests()) {
            if (request.target.find(session.token) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Every link answered "OK" ran, and no other did.
    void expectEachAnswerHeld(const std::vector<HandedLink>& handed)
    {
        for (const HandedLink& link : handed) {
            if (link.answer == LaunchMessage::TAKEN) {
                EXPECT_TRUE(PumpUntil([&] { return reachedTheService(link.session); }))
                    << "answered OK, but its run never started";
            }
        }
        PumpUntil([] { return false; }, 300);
        for (const HandedLink& link : handed) {
            if (link.answer != LaunchMessage::TAKEN) {
                EXPECT_FALSE(reachedTheService(link.session)) << "answered " << link.answer << ", but it ran";
            }
        }
    }

    // A session whose document never gets ready: its run polls until the window closes.
    StandinSession newSession() { return m_service.createSession(std::string(), 1000000); }

    StandinOrchestrator m_service;
};

// The window closes while an admitted link waits for its thread: the link is refused, so that
// the later start runs it once this client has gone, and it does not run here.
TEST_F(LinkHandOverTest, LinkWaitingWhenTheWindowClosesIsRefusedAndDoesNotRun)
{
    ListeningClient client;
    std::vector<HandedLink> handed{{newSession(), std::string()}};
    std::thread sender([&] { handed[0].answer = HandOverRaw(client.socketPath(), linkOf(handed[0].session)); });
    // Not pumped: the window's thread is busy elsewhere when the link is admitted.
    const std::shared_ptr<LaunchGate> gate = client.window()->GetLaunchGate();
    while (!gate->IsRunInProgress()) {
        std::this_thread::sleep_for(1ms);
    }
    client.close();
    sender.join();
    EXPECT_EQ(LaunchMessage::REFUSED, handed[0].answer);
    expectEachAnswerHeld(handed);
}

// The window's thread is held beyond the bound of the answer: the link is withdrawn and never
// runs, and its sender learns just that. No run is in progress, so it must not hear BUSY.
TEST_F(LinkHandOverTest, LinkNotTakenInTimeIsWithdrawnNotBusy)
{
    ListeningClient client;
    std::vector<HandedLink> handed{{newSession(), std::string()}};
    // Not pumped: the window's thread is busy elsewhere until the answer has come.
    handed[0].answer = HandOverRaw(client.socketPath(), linkOf(handed[0].session));
    EXPECT_EQ(LaunchMessage::WITHDRAWN, handed[0].answer);
    EXPECT_FALSE(client.window()->GetLaunchGate()->IsRunInProgress());
    expectEachAnswerHeld(handed);
    client.close();
}

// Links keep coming while the window closes, after it has run for a while or not at all.
TEST_F(LinkHandOverTest, EveryLinkAnsweredOkRunsWhileTheWindowCloses)
{
    for (const int openMs : {0, 1, 5, 20, 60, 150}) {
        SCOPED_TRACE("window open for " + std::to_string(openMs) + " ms");
        std::vector<HandedLink> handed;
        for (int link = 0; link < 6; ++link) {
            handed.push_back({newSession(), std::string()});
        }
        ListeningClient client;
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            for (HandedLink& link : handed) {
                if (stop) {
                    break;
                }
                link.answer = HandOverRaw(client.socketPath(), linkOf(link.session));
            }
        });
        PumpUntil([] { return false; }, openMs);
        client.close();
        stop = true;
        sender.join();
        expectEachAnswerHeld(handed);
    }
}

}  // namespace
