#include "LaunchGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string CONFIGURED_SERVER = "https://orchestrator.example";
const wxString LAUNCH_LINK = "vantorel-signer://sign?token=abc&jwt=eyJ.payload.sig";

class LaunchGateTest : public ::testing::Test {
protected:
    void SetUp() override { m_gate.SetServers(CONFIGURED_SERVER, {CONFIGURED_SERVER}); }

    LaunchGate m_gate;
};

// The socket answers "OK" only for a link the window would start; every other line is
// examined as the window examines it.
TEST_F(LaunchGateTest, OnlyLinksTheWindowWouldStartAreStarted)
{
    const struct {
        const char* name;
        wxString url;
        LaunchVerdict verdict;
    } cases[] = {
        {"launch link", LAUNCH_LINK, LaunchVerdict::Started},
        {"launch link naming the configured server", LAUNCH_LINK + "&api=https%3A%2F%2Forchestrator.example%2Fapi",
         LaunchVerdict::Started},
        {"web link", "https://orchestrator.example/?token=abc&jwt=x", LaunchVerdict::Unparsable},
        {"script", "javascript:alert(1)//?token=abc&jwt=x", LaunchVerdict::Unparsable},
        {"not UTF-8 (the socket's conversion gives nothing)",
         wxString::FromUTF8("vantorel-signer://sign?token=a\xff&jwt=b"), LaunchVerdict::Unparsable},
        {"empty line", wxString(), LaunchVerdict::Unparsable},
        {"another server", LAUNCH_LINK + "&api=https%3A%2F%2Fevil.example", LaunchVerdict::UntrustedServer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.verdict, m_gate.Admit(c.url).verdict) << c.name;
        m_gate.EndRun();
    }
}

TEST_F(LaunchGateTest, UnusableConfiguredServerStartsNothing)
{
    m_gate.SetServers("http://orchestrator.example", {"http://orchestrator.example"});
    EXPECT_EQ(LaunchVerdict::ServerUnusable, m_gate.Admit(LAUNCH_LINK).verdict);
    EXPECT_FALSE(m_gate.IsRunInProgress());
}

TEST_F(LaunchGateTest, OneRunAtATimeAndNoneOnceClosing)
{
    EXPECT_EQ(LaunchVerdict::Started, m_gate.Admit(LAUNCH_LINK).verdict);
    EXPECT_TRUE(m_gate.IsRunInProgress());
    EXPECT_EQ(LaunchVerdict::Busy, m_gate.Admit(LAUNCH_LINK).verdict);
    // A busy window turns away even a line that is no link: nothing is examined during a run.
    EXPECT_EQ(LaunchVerdict::Busy, m_gate.Admit("javascript:alert(1)").verdict);
    m_gate.EndRun();
    EXPECT_EQ(LaunchVerdict::Started, m_gate.Admit(LAUNCH_LINK).verdict);
    m_gate.Close();
    EXPECT_EQ(LaunchVerdict::Closing, m_gate.Admit(LAUNCH_LINK).verdict);
    m_gate.EndRun();
    EXPECT_EQ(LaunchVerdict::Closing, m_gate.Admit(LAUNCH_LINK).verdict);
}

// An admitted link is started only by the window taking it; its sender learns which of three
// things happened, and exactly that happened: taken, refused by closing, or withdrawn.
TEST_F(LaunchGateTest, AdmittedLinkIsAnsweredOnlyForWhatBecameOfIt)
{
    const wxString second = LAUNCH_LINK + "&n=2";
    const LaunchAdmission taken = m_gate.Admit(LAUNCH_LINK);
    std::thread window([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(LAUNCH_LINK, m_gate.TakeAdmitted().value_or("none"));
    });
    EXPECT_EQ(LaunchVerdict::Started, m_gate.AwaitTaken(taken.ticket, std::chrono::seconds(30)));
    window.join();
    EXPECT_TRUE(m_gate.IsRunInProgress());
    m_gate.EndRun();

    // Not taken in time: withdrawn, never to start, and the window is free for the next link,
    // which the withdrawn one's late wake-up may take. No run is in progress: its sender must not
    // be told of one.
    const LaunchAdmission withdrawn = m_gate.Admit(LAUNCH_LINK);
    EXPECT_EQ(LaunchVerdict::Withdrawn, m_gate.AwaitTaken(withdrawn.ticket, std::chrono::milliseconds(20)));
    EXPECT_FALSE(m_gate.IsRunInProgress());
    EXPECT_FALSE(m_gate.TakeAdmitted());
    const LaunchAdmission next = m_gate.Admit(second);
    ASSERT_EQ(LaunchVerdict::Started, next.verdict);
    EXPECT_EQ(second, m_gate.TakeAdmitted().value_or("none"));
    EXPECT_EQ(LaunchVerdict::Started, m_gate.AwaitTaken(next.ticket, std::chrono::milliseconds(20)));
    m_gate.EndRun();

    const LaunchAdmission refused = m_gate.Admit(LAUNCH_LINK);
    std::thread closing([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_gate.Close();
    });
    EXPECT_EQ(LaunchVerdict::Closing, m_gate.AwaitTaken(refused.ticket, std::chrono::seconds(30)));
    closing.join();
    EXPECT_FALSE(m_gate.TakeAdmitted());
}

// Links that arrive together from the socket's thread and the window's: exactly one starts.
TEST_F(LaunchGateTest, LinksArrivingTogetherStartOneRun)
{
    constexpr int LINKS = 16;
    std::atomic<int> started{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int sender = 0; sender < LINKS; ++sender) {
        senders.emplace_back([&] {
            while (!go) {
                std::this_thread::yield();
            }
            started += m_gate.Admit(LAUNCH_LINK).verdict == LaunchVerdict::Started ? 1 : 0;
        });
    }
    go = true;
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(1, started.load());
}

}  // namespace
