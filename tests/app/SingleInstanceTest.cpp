#include "launchmessage.h"
#include "runtimedirectory.h"
#include "singleinstance.h"
#include "unixsocket.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::TemporaryDirectory;

const std::string LINK = "vantorel-signer://sign?token=abc&jwt=eyJ.payload.sig";
const std::string TAKEN = std::string(LaunchMessage::TAKEN) + "\n";
const std::string REFUSED = std::string(LaunchMessage::REFUSED) + "\n";

// What a peer got back: every byte until the client closed the connection (or 30 s passed,
// a hang guard).
std::string ReadUntilClosed(int fd)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    char buffer[256];
    while (UnixSocket::WaitReadable(fd, -1, deadline) == UnixSocket::Wait::Ready) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    return received;
}

// The running client's side, with the GUI's decision scripted: links are recorded and taken
// or refused, or left undecided.
class SingleInstanceTest : public ::testing::Test {
protected:
    enum class Decision { Take, Refuse, Never };

    void SetUp() override
    {
        ASSERT_FALSE(m_directory.empty());
        ASSERT_FALSE(m_running->IsAnotherRunning());
    }

    void listen(Decision decision)
    {
        ASSERT_TRUE(m_running->ListenForLaunchUrls(
            [this, decision](const std::string& link, const std::shared_ptr<LinkVerdict>& verdict) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_links.push_back(link);
                m_pending = verdict;
                if (decision != Decision::Never) {
                    verdict->Decide([decision] { return decision == Decision::Take; });
                }
            }));
    }

    std::vector<std::string> links()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_links;
    }

    SingleInstance::Handover handOver(const std::string& link, std::string& error)
    {
        SingleInstance later(m_directory);
        EXPECT_TRUE(later.IsAnotherRunning());
        return later.HandOver(link, error);
    }

    std::string socketPath() const { return RuntimeDirectory::SocketPath(m_directory); }

    // A raw peer: connects, sends the bytes (from a thread of its own, since a flood blocks
    // once the client stops reading) and returns what came back.
    std::string exchange(const std::string& bytes)
    {
        const UniqueFd peer = UnixSocket::Connect(socketPath());
        EXPECT_TRUE(peer);
        std::thread sender([&] { UnixSocket::SendAll(peer.get(), bytes); });
        std::string answer = ReadUntilClosed(peer.get());
        sender.join();
        return answer;
    }

    TemporaryDirectory m_base{"single-instance"};
    std::string m_directory =
        RuntimeDirectory::Choose(nullptr, "/home/someone/.Vantorel Vaduru", m_base.path().string());
    std::mutex m_mutex;
    std::vector<std::string> m_links;
    std::shared_ptr<LinkVerdict> m_pending;
    std::unique_ptr<SingleInstance> m_running = std::make_unique<SingleInstance>(m_directory);
};

TEST_F(SingleInstanceTest, LaterStartHandsItsLinkOverAndLearnsWhetherItWasTaken)
{
    listen(Decision::Take);
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Taken, handOver(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
}

TEST_F(SingleInstanceTest, LinkTheRunningClientRefusesIsReportedAsRefused)
{
    listen(Decision::Refuse);
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Refused, handOver(LINK, error));
    EXPECT_EQ("the running client did not take the link", error);
}

TEST_F(SingleInstanceTest, OversizedFrameIsRefusedWithoutReadingItAll)
{
    listen(Decision::Take);
    EXPECT_EQ(REFUSED, exchange(std::string(64 << 20, 'a')));
    EXPECT_EQ(REFUSED, exchange(std::string(LaunchMessage::MAX_LINE_BYTES, 'a') + "\n"));
    // The binary header of the toolkit's IPC that once declared 4 GiB.
    EXPECT_EQ(REFUSED, exchange(std::string("\x01\xff\xff\xff\xff", 5)));
    EXPECT_TRUE(links().empty());

    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Taken, handOver(LINK, error)) << error;
}

TEST_F(SingleInstanceTest, LinkTooLongForOneFrameIsNotSent)
{
    listen(Decision::Take);
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Refused, handOver(std::string(LaunchMessage::MAX_LINE_BYTES, 'a'), error));
    EXPECT_TRUE(links().empty());
}

TEST_F(SingleInstanceTest, SilentPeerIsCutOffAndTheNextOneServed)
{
    listen(Decision::Take);
    const UniqueFd silent = UnixSocket::Connect(socketPath());
    ASSERT_TRUE(silent);
    auto later = std::async(std::launch::async, [this] {
        std::string error;
        return handOver(LINK, error);
    });
    EXPECT_EQ(REFUSED, ReadUntilClosed(silent.get()));
    EXPECT_EQ(SingleInstance::Handover::Taken, later.get());
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
}

// A peer that keeps sending, one byte at a time, gets no more than the read time-out in all.
TEST_F(SingleInstanceTest, SlowPeerIsCutOffAfterTheReadTimeOut)
{
    listen(Decision::Take);
    const UniqueFd slow = UnixSocket::Connect(socketPath());
    ASSERT_TRUE(slow);
    std::promise<void> answered;
    auto dribble = std::async(std::launch::async, [&, done = answered.get_future()] {
        for (const char byte : LINK + "\n") {
            if (done.wait_for(300ms) == std::future_status::ready ||
                ::send(slow.get(), &byte, 1, MSG_NOSIGNAL) != 1) {
                return;
            }
        }
    });
    EXPECT_EQ(REFUSED, ReadUntilClosed(slow.get()));
    answered.set_value();
    dribble.get();
    EXPECT_TRUE(links().empty());
}

// A running client that shuts down answers a link it has not decided on at once, instead of
// keeping the later start (and its own exit) waiting.
TEST_F(SingleInstanceTest, ShutdownAnswersAnUndecidedLink)
{
    listen(Decision::Never);
    auto later = std::async(std::launch::async, [this] {
        std::string error;
        return handOver(LINK, error);
    });
    while (links().empty()) {
        std::this_thread::sleep_for(10ms);
    }
    const auto started = std::chrono::steady_clock::now();
    m_running.reset();
    EXPECT_NE(SingleInstance::Handover::Taken, later.get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, LaunchUrlListener::VERDICT_TIMEOUT / 2);
}

// Another user cannot reach the socket through its directory; were they to reach it, the
// client would drop them before reading a byte.
TEST_F(SingleInstanceTest, PeerOfAnotherUserIsDroppedUnread)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "connecting as another user needs root";
    }
    listen(Decision::Take);
    // Opened for this test only, so that the other user gets as far as connecting.
    ASSERT_EQ(0, ::chmod(m_base.path().c_str(), 0711));
    ASSERT_EQ(0, ::chmod(m_directory.c_str(), 0711));
    ASSERT_EQ(0, ::chmod(socketPath().c_str(), 0777));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
    const std::string frame = LINK + "\n";

    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        constexpr uid_t NOBODY = 65534;
        if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
            ::_exit(10);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(11);
        }
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        // Closed without an answer: end of stream, or a reset when the link was left unread.
        char answer[16];
        ::_exit(::recv(fd, answer, sizeof answer, 0) <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "10: no other user, 11: no connection, 12: an answer came";
    EXPECT_TRUE(links().empty());
}

}  // namespace
