#include "LaunchMessage.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "UnixSocket.h"

#include "LogFile.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
const std::string REJECTED = std::string(LaunchMessage::REJECTED) + "\n";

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

// The running client's side, with the window's answer scripted: links are recorded and
// answered with the scripted answer, at once.
class SingleInstanceTest : public vantorel::testing::LogFile {
protected:
    void SetUp() override
    {
        LogFile::SetUp();
        ASSERT_FALSE(m_directory.empty());
        ASSERT_FALSE(m_running->IsAnotherRunning());
    }

    void listen(const std::string& answer)
    {
        ASSERT_EQ(SingleInstance::Listening::Started,
                  m_running->ListenForLaunchUrls([this, answer](const std::string& link) {
                      std::lock_guard<std::mutex> lock(m_mutex);
                      m_links.push_back(link);
                      return answer;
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

    // The log records that tell of refused peers, once the listener has stopped.
    size_t refusalRecords()
    {
        m_running.reset();
        const std::vector<std::string> logged = lines();
        return static_cast<size_t>(std::count_if(logged.begin(), logged.end(), [](const std::string& line) {
            return line.find("Link refused") != std::string::npos;
        }));
    }

    TemporaryDirectory m_data{"single-instance"};
    std::string m_directory = RuntimeDirectory::Choose(nullptr, m_data.path().string());
    std::mutex m_mutex;
    std::vector<std::string> m_links;
    std::unique_ptr<SingleInstance> m_running = std::make_unique<SingleInstance>(m_directory);
};

TEST_F(SingleInstanceTest, LaterStartHandsItsLinkOverAndLearnsWhetherItWasTaken)
{
    listen(LaunchMessage::TAKEN);
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Taken, handOver(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
}

// Only a closing client (REFUSED) leaves the link to the later start; a busy one, or one that
// would not start the link, keeps the later start from running a second client.
TEST_F(SingleInstanceTest, EveryAnswerOfTheRunningClientHasItsOwnMeaning)
{
    std::string answer;
    ASSERT_EQ(SingleInstance::Listening::Started,
              m_running->ListenForLaunchUrls([&answer](const std::string&) { return answer; }));
    const std::pair<std::string, SingleInstance::Handover> cases[] = {
        {LaunchMessage::TAKEN, SingleInstance::Handover::Taken},
        {LaunchMessage::BUSY, SingleInstance::Handover::Busy},
        {LaunchMessage::REJECTED, SingleInstance::Handover::Rejected},
        {LaunchMessage::REFUSED, SingleInstance::Handover::Refused},
        {"MAYBE", SingleInstance::Handover::NoAnswer},
    };
    for (const auto& [line, handover] : cases) {
        answer = line;
        std::string error;
        EXPECT_EQ(handover, handOver(LINK, error)) << line;
    }
}

TEST_F(SingleInstanceTest, OversizedFrameIsRejectedWithoutReadingItAll)
{
    listen(LaunchMessage::TAKEN);
    EXPECT_EQ(REJECTED, exchange(std::string(64 << 20, 'a')));
    EXPECT_EQ(REJECTED, exchange(std::string(LaunchMessage::MAX_LINE_BYTES, 'a') + "\n"));
    // The binary header of the toolkit's IPC that once declared 4 GiB.
    EXPECT_EQ(REJECTED, exchange(std::string("\x01\xff\xff\xff\xff", 5)));
    EXPECT_TRUE(links().empty());

    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Taken, handOver(LINK, error)) << error;
}

TEST_F(SingleInstanceTest, LinkTooLongForOneFrameIsNotSent)
{
    listen(LaunchMessage::TAKEN);
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Rejected, handOver(std::string(LaunchMessage::MAX_LINE_BYTES, 'a'), error));
    EXPECT_TRUE(links().empty());
}

// Idle peers were once served one after another, READ_TIMEOUT each: a few of them made a real
// hand-over wait past its own time-out. More idle peers than are served at once now delay
// nobody, each is cut off in the end, and the log tells of them once.
TEST_F(SingleInstanceTest, IdlePeersDelayNoHandOverAndAreLoggedOnce)
{
    listen(LaunchMessage::TAKEN);
    std::vector<UniqueFd> idle;
    for (size_t peer = 0; peer < LaunchUrlListener::MAX_PEERS + 8; ++peer) {
        idle.push_back(UnixSocket::Connect(socketPath()));
        ASSERT_TRUE(idle.back());
    }
    std::string error;
    EXPECT_EQ(SingleInstance::Handover::Taken, handOver(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
    for (const UniqueFd& peer : idle) {
        EXPECT_EQ(REJECTED, ReadUntilClosed(peer.get()));
    }
    EXPECT_EQ(1u, refusalRecords());
}

// A peer that keeps sending, one byte at a time, gets no more than the read time-out in all.
TEST_F(SingleInstanceTest, SlowPeerIsCutOffAfterTheReadTimeOut)
{
    listen(LaunchMessage::TAKEN);
    const UniqueFd slow = UnixSocket::Connect(socketPath());
    ASSERT_TRUE(slow);
    std::promise<void> answered;
    auto dribble = std::async(std::launch::async, [&, done = answered.get_future()] {
        for (const char byte : LINK + "\n") {
            if (done.wait_for(300ms) == std::future_status::ready || ::send(slow.get(), &byte, 1, MSG_NOSIGNAL) != 1) {
                return;
            }
        }
    });
    EXPECT_EQ(REJECTED, ReadUntilClosed(slow.get()));
    answered.set_value();
    dribble.get();
    EXPECT_TRUE(links().empty());
}

// Another user cannot reach the socket through its directory; were they to reach it, the
// client would drop them before reading a byte.
TEST_F(SingleInstanceTest, PeerOfAnotherUserIsDroppedUnread)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "connecting as another user needs root";
    }
    listen(LaunchMessage::TAKEN);
    // Opened for this test only, so that the other user gets as far as connecting.
    ASSERT_EQ(0, ::chmod(m_data.path().c_str(), 0711));
    ASSERT_EQ(0, ::chmod(m_directory.c_str(), 0711));
    ASSERT_EQ(0, ::chmod(socketPath().c_str(), 0777));
    sockaddr_un address{};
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
