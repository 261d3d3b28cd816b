#include "DataDirectory.h"
#include "InstanceLock.h"
#include "LaunchMessage.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "SingleInstancePrinter.h"
#include "UnixSocket.h"

#include "LogFile.h"
#include "TemporaryDirectory.h"
#include "TmpfsMount.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::Records;
using vantorel::testing::TemporaryDirectory;
using vantorel::testing::TmpfsMount;

constexpr uid_t NOBODY = 65534;

const std::string LINK = "vantorel-signer://sign?token=abc&jwt=eyJ.payload.sig";

// A lock file with a record that another user's start left (root only can give it away).
void PutAnotherUsersFile(const std::string& entry)
{
    std::ofstream(entry) << "12\n/not/ours\n";
    EXPECT_EQ(0, ::chown(entry.c_str(), NOBODY, NOBODY));
}
const std::string REJECTED = std::string(LaunchMessage::REJECTED) + "\n";
const std::string BUSY = std::string(LaunchMessage::BUSY) + "\n";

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

// CPU time of this process so far.
std::chrono::microseconds ProcessCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    const auto micros = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A Unix socket bound to the path, listening with the backlog unless it is negative.
UniqueFd BoundSocket(const std::string& path, int backlog)
{
    const sockaddr_un address = AddressOf(path);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::unlink(path.c_str());
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(socket.get(), backlog) != 0)) {
        return UniqueFd();
    }
    return socket;
}

// A connection that waits in the listener's queue; none once the queue is full: it never waits
// itself.
UniqueFd QueuedConnection(const std::string& path)
{
    const sockaddr_un address = AddressOf(path);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return socket;
}

// Takes every free descriptor of this process under a lowered limit, and gives them back.
class DescriptorExhaustion {
public:
    DescriptorExhaustion()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            m_taken.push_back(fd);
        }
    }
    ~DescriptorExhaustion()
    {
        for (const int fd : m_taken) {
            ::close(fd);
        }
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    DescriptorExhaustion(const DescriptorExhaustion&) = delete;
    DescriptorExhaustion& operator=(const DescriptorExhaustion&) = delete;

private:
    rlimit m_saved{};
    std::vector<int> m_taken;
};

// The running client's side, with the window's answer scripted: links are recorded and
// answered with the scripted answer, at once.
class SingleInstanceTest : public vantorel::testing::LogFile {
protected:
    void SetUp() override
    {
        LogFile::SetUp();
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error));
    }

    void listen(const std::string& answer)
    {
        ASSERT_EQ(SingleInstance::Listening::Started,
                  m_running->ListenForLaunchUrls(m_socketDirectory, [this, answer](const std::string& link) {
                      std::lock_guard<std::mutex> lock(m_mutex);
                      m_links.push_back(link);
                      return LaunchUrlListener::LinkAnswer::Now(answer);
                  }));
    }

    std::vector<std::string> links()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_links;
    }

    // A later start of the same data directory, whatever its environment.
    SingleInstance::Claim later(const std::string& link, std::string& error) const
    {
        SingleInstance start(DataDirectory::Open(dataDirectory()));
        return start.ClaimOrHandOver(link, error);
    }

    std::string dataDirectory() const { return m_data.path().string(); }
    std::string socketPath() const { return RuntimeDirectory::SocketPath(m_socketDirectory, dataDirectory()); }

    // A raw peer: connects, sends the bytes (from a thread of its own, since a flood blocks
    // once the client stops reading) and returns what came back.
    std::string exchange(const std::string& bytes)
    {
        const UniqueFd peer = UnixSocket::Connect(socketPath());
        EXPECT_TRUE(peer);
        std::thread sender([&] { UnixSocket::SendAll(peer.get(), bytes, UnixSocket::Clock::now() + 30s); });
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
    // Another user connects in PeerOfAnotherUserIsDroppedUnread.
    TemporaryDirectory m_sockets{"single-instance-sockets", TemporaryDirectory::Reach::EVERY_USER};
    std::string m_socketDirectory = m_sockets.path().string();
    std::mutex m_mutex;
    std::vector<std::string> m_links;
    std::unique_ptr<SingleInstance> m_running = std::make_unique<SingleInstance>(DataDirectory::Open(dataDirectory()));
};

TEST_F(SingleInstanceTest, LaterStartHandsItsLinkOverAndLearnsWhetherItWasTaken)
{
    listen(LaunchMessage::TAKEN);
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
    EXPECT_EQ(SingleInstance::Claim::AlreadyRunning, later(std::string(), error));
    EXPECT_EQ(1u, links().size());
}

// Busy and rejecting clients keep the later start from running a second client; an answer
// nobody knows is no answer.
TEST_F(SingleInstanceTest, EveryAnswerOfTheRunningClientHasItsOwnMeaning)
{
    std::string answer;
    ASSERT_EQ(SingleInstance::Listening::Started,
              m_running->ListenForLaunchUrls(m_socketDirectory, [&answer](const std::string&) {
                  return LaunchUrlListener::LinkAnswer::Now(answer);
              }));
    const std::pair<std::string, SingleInstance::Claim> cases[] = {
        {LaunchMessage::TAKEN, SingleInstance::Claim::Taken},
        {LaunchMessage::BUSY, SingleInstance::Claim::Busy},
        {LaunchMessage::WITHDRAWN, SingleInstance::Claim::Withdrawn},
        {LaunchMessage::REJECTED, SingleInstance::Claim::Rejected},
        {"MAYBE", SingleInstance::Claim::NoAnswer},
    };
    for (const auto& [line, claim] : cases) {
        answer = line;
        std::string error;
        EXPECT_EQ(claim, later(LINK, error)) << line;
    }
}

// A deferred answer is given once the handler's wait is over, while the listener goes on
// serving others.
TEST_F(SingleInstanceTest, DeferredAnswerComesWhenItsWaitEndsAndHoldsNobodyElse)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_EQ(SingleInstance::Listening::Started,
              m_running->ListenForLaunchUrls(m_socketDirectory, [released](const std::string& link) {
                  if (link != LINK) {
                      return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::BUSY);
                  }
                  return LaunchUrlListener::LinkAnswer::Later([released] {
                      released.wait();
                      return std::string(LaunchMessage::TAKEN);
                  });
              }));
    auto waiting = std::async(std::launch::async, [this] {
        std::string error;
        return later(LINK, error);
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(std::future_status::timeout, waiting.wait_for(0s));
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Busy, later(LINK + "&other", error)) << error;
    release.set_value();
    EXPECT_EQ(SingleInstance::Claim::Taken, waiting.get());
}

// The lock lives in the data directory, and the client says where it listens: a later start
// finds it whatever its own environment (runtime directory or none).
TEST_F(SingleInstanceTest, LaterStartFindsTheClientWhereverItListens)
{
    listen(LaunchMessage::TAKEN);
    InstanceLock lock(DataDirectory::Open(dataDirectory()));
    const std::optional<InstanceLock::Holder> holder = lock.ReadHolder();
    ASSERT_TRUE(holder);
    EXPECT_EQ(::getpid(), holder->pid);
    EXPECT_EQ(socketPath(), holder->socketPath);
    EXPECT_FALSE(lock.TryTake());
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
}

// Clients of two data directories (two HOMEs) may share a runtime directory, never a socket.
TEST_F(SingleInstanceTest, ClientsOfOtherDataDirectoriesListenApart)
{
    listen(LaunchMessage::TAKEN);
    const TemporaryDirectory otherData("single-instance-other");
    SingleInstance other(DataDirectory::Open(otherData.path().string()));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, other.ClaimOrHandOver(std::string(), error));
    ASSERT_EQ(SingleInstance::Listening::Started, other.ListenForLaunchUrls(m_socketDirectory, [](const std::string&) {
        return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::BUSY);
    }));
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
    EXPECT_EQ(SingleInstance::Claim::Busy,
              SingleInstance(DataDirectory::Open(otherData.path().string())).ClaimOrHandOver(LINK, error));
}

// A client that cannot listen still holds the lock: later starts learn at once that their links
// cannot reach it, and run no client of their own.
TEST_F(SingleInstanceTest, ClientWithoutASocketKeepsLaterStartsFromRunningAnother)
{
    const TemporaryDirectory deep("single-instance-deep");
    const std::string tooLong = deep.path().string() + "/" + std::string(100, 'd');
    for (const std::string& directory : {std::string(), tooLong}) {
        SCOPED_TRACE(directory.empty() ? "no directory" : "path too long");
        m_running = std::make_unique<SingleInstance>(DataDirectory::Open(dataDirectory()));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error));
        EXPECT_NE(SingleInstance::Listening::Started, m_running->ListenForLaunchUrls(directory, [](const std::string&) {
            return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::TAKEN);
        }));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(SingleInstance::Claim::Unreachable, later(LINK, error));
        EXPECT_LT(std::chrono::steady_clock::now() - before, SingleInstance::FIND_TIMEOUT);
    }
}

// A closing client refuses links; the later start waits until its lock goes and then is the
// client itself, with the lock: never a second client beside one that runs.
TEST_F(SingleInstanceTest, LaterStartTakesAClosingClientsPlaceOnceItHasEnded)
{
    listen(LaunchMessage::REFUSED);
    auto start = std::async(std::launch::async, [this] {
        auto instance = std::make_unique<SingleInstance>(DataDirectory::Open(dataDirectory()));
        std::string error;
        const SingleInstance::Claim claim = instance->ClaimOrHandOver(LINK, error);
        return std::make_pair(claim, std::move(instance));
    });
    while (links().empty()) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(std::future_status::timeout, start.wait_for(0s)) << "the start went on while the client ran";
    m_running.reset();
    auto [claim, instance] = start.get();
    EXPECT_EQ(SingleInstance::Claim::ClientAfterClosing, claim);
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::AlreadyRunning, later(std::string(), error));
}

// A closing client's socket as later starts meet it while its lock is still held: it refuses the
// link, or its listener has stopped and the link meets the socket gone, a socket nobody listens
// on, or a connection closed with the link unanswered or unread. Each is a client about to end:
// the later start waits for its lock and is the client then, never "no answer".
TEST_F(SingleInstanceTest, LaterStartWaitsForAClientWhoseListenerIsStopping)
{
    const struct {
        const char* name;
        // Puts the closing client's socket where the record points; a thread that serves it may
        // be returned.
        std::function<std::thread(const std::string& path)> stop;
    } cases[] = {
        {"socket removed",
         [](const std::string& path) {
             ::unlink(path.c_str());
             return std::thread();
         }},
        {"nobody listens",
         [](const std::string& path) {
             return std::thread([socket = std::make_shared<UniqueFd>(BoundSocket(path, -1))] {});
         }},
        {"link read and left unanswered",
         [](const std::string& path) {
             auto listener = std::make_shared<UniqueFd>(BoundSocket(path, 4));
             return std::thread([listener] {
                 const UniqueFd peer(::accept(listener->get(), nullptr, nullptr));
                 char buffer[LaunchMessage::MAX_LINE_BYTES];
                 ::recv(peer.get(), buffer, sizeof buffer, 0);
             });
         }},
        {"link dropped unread",
         [](const std::string& path) {
             auto listener = std::make_shared<UniqueFd>(BoundSocket(path, 4));
             return std::thread([listener] {
                 const UniqueFd peer(::accept(listener->get(), nullptr, nullptr));
                 UnixSocket::WaitReadable(peer.get(), -1, UnixSocket::Clock::now() + 30s);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_running = std::make_unique<SingleInstance>(DataDirectory::Open(dataDirectory()));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error));
        listen(LaunchMessage::TAKEN);
        std::thread server = c.stop(socketPath());
        auto start = std::async(std::launch::async, [this] {
            std::string startError;
            SingleInstance instance(DataDirectory::Open(dataDirectory()));
            return std::make_pair(instance.ClaimOrHandOver(LINK, startError), startError);
        });
        EXPECT_EQ(std::future_status::timeout, start.wait_for(500ms)) << "the start ended while the client ran";
        m_running.reset();
        ASSERT_EQ(std::future_status::ready, start.wait_for(SingleInstance::CLOSING_TIMEOUT + 20s));
        const auto [claim, startError] = start.get();
        EXPECT_EQ(SingleInstance::Claim::ClientAfterClosing, claim) << startError;
        if (server.joinable()) {
            server.join();
        }
    }
    EXPECT_TRUE(links().empty());
}

// A listener of the user's that accepts nothing, its queue full: the later start once waited in
// connect for as long as the queue stayed full. It gives up when its time to find the client is
// over, with no answer.
TEST_F(SingleInstanceTest, ClientThatAcceptsNothingEndsTheLaterStartInTime)
{
    listen(LaunchMessage::TAKEN);
    auto listener = std::make_unique<UniqueFd>(BoundSocket(socketPath(), 0));
    ASSERT_TRUE(*listener);
    std::vector<UniqueFd> queued;
    while (queued.size() < 64) {
        UniqueFd peer = QueuedConnection(socketPath());
        if (!peer) {
            break;
        }
        queued.push_back(std::move(peer));
    }
    ASSERT_LT(queued.size(), 64u) << "the queue never filled";
    auto start = std::async(std::launch::async, [this] {
        std::string error;
        const SingleInstance::Claim claim = later(LINK, error);
        return std::make_pair(claim, error);
    });
    const bool ended = start.wait_for(SingleInstance::FIND_TIMEOUT + 20s) == std::future_status::ready;
    // A start still waiting in connect learns that nobody listens once the socket closes.
    listener.reset();
    const auto [claim, error] = start.get();
    EXPECT_TRUE(ended) << "the start waited beyond its time to find the client";
    EXPECT_EQ(SingleInstance::Claim::NoAnswer, claim) << error;
    EXPECT_NE(std::string::npos, error.find("no answer")) << error;
}

// A client that still runs once the later start has waited for it to end: one that refuses links
// is closing and did not end; one whose socket someone removed takes no links at all, and was
// once reported as closing too.
TEST_F(SingleInstanceTest, ClientThatRunsOnAfterTheClosingWaitEndsTheLaterStart)
{
    const struct {
        const char* name;
        const char* answer;
        bool removeSocket;
        SingleInstance::Claim claim;
        size_t links;
    } cases[] = {
        {"refuses links", LaunchMessage::REFUSED, false, SingleInstance::Claim::ClosingDidNotEnd, 1},
        {"socket removed", LaunchMessage::TAKEN, true, SingleInstance::Claim::Unreachable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_running = std::make_unique<SingleInstance>(DataDirectory::Open(dataDirectory()));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error));
        m_links.clear();
        listen(c.answer);
        if (c.removeSocket) {
            ASSERT_EQ(0, ::unlink(socketPath().c_str()));
        }
        EXPECT_EQ(c.claim, later(LINK, error));
        const std::string says = c.removeSocket ? "its socket " + socketPath() + " is gone" : "closing";
        EXPECT_NE(std::string::npos, error.find(says)) << error;
        EXPECT_EQ(c.links, links().size());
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
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
}

TEST_F(SingleInstanceTest, LinkTooLongForOneFrameIsNotSent)
{
    listen(LaunchMessage::TAKEN);
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Rejected, later(std::string(LaunchMessage::MAX_LINE_BYTES, 'a'), error));
    EXPECT_TRUE(links().empty());
}

// Idle peers were once served one after another, READ_TIMEOUT each: a few of them made a real
// hand-over wait past its own time-out. More idle peers than are served at once now delay
// nobody; those pushed out to make room may try again, the others are cut off in the end, and
// the log tells of them once.
TEST_F(SingleInstanceTest, IdlePeersDelayNoHandOverAndAreLoggedOnce)
{
    listen(LaunchMessage::TAKEN);
    constexpr size_t PUSHED_OUT = 8;
    std::vector<UniqueFd> idle;
    for (size_t peer = 0; peer < LaunchUrlListener::MAX_PEERS + PUSHED_OUT; ++peer) {
        idle.push_back(UnixSocket::Connect(socketPath()));
        ASSERT_TRUE(idle.back());
    }
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
    size_t busy = 0;
    size_t rejected = 0;
    for (const UniqueFd& peer : idle) {
        const std::string answer = ReadUntilClosed(peer.get());
        busy += answer == BUSY ? 1u : 0u;
        rejected += answer == REJECTED ? 1u : 0u;
    }
    // One more peer was pushed out by the later start's own connection.
    EXPECT_EQ(PUSHED_OUT + 1, busy);
    EXPECT_EQ(idle.size(), busy + rejected);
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

// With no descriptor left the socket stays readable: the listener once spun on it at a full
// core, and started a link whose sender had long given up once a descriptor came free.
TEST_F(SingleInstanceTest, RunningOutOfDescriptorsNeitherSpinsNorStartsAbandonedLinks)
{
    listen(LaunchMessage::TAKEN);
    const sockaddr_un address = AddressOf(socketPath());
    // Made before the descriptors run out; it connects and sends once they have.
    UniqueFd abandoned(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(abandoned);
    std::chrono::microseconds used{};
    {
        const DescriptorExhaustion exhausted;
        ASSERT_EQ(0, ::connect(abandoned.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
        ASSERT_TRUE(UnixSocket::SendAll(abandoned.get(), LINK + "\n", UnixSocket::Clock::now() + 30s));
        const auto before = ProcessCpuTime();
        std::this_thread::sleep_for(1s);
        used = ProcessCpuTime() - before;
        // It gives up: its end closes, and its descriptor is free for the listener.
        abandoned.reset();
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(used).count(), 250)
        << "milliseconds of CPU in one second: the listener spun while no descriptor was left";
    EXPECT_TRUE(links().empty());
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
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
    ASSERT_EQ(0, ::chmod(m_socketDirectory.c_str(), 0711));
    ASSERT_EQ(0, ::chmod(socketPath().c_str(), 0777));
    const sockaddr_un address = AddressOf(socketPath());
    const std::string frame = LINK + "\n";

    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // Only async-signal-safe calls from here on.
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

// The lock file is in the private data directory, where only the user's own processes and root
// put anything: whatever else has its name, and no process holds, is replaced by a lock file, and
// a client holds it. Nothing outside the directory is touched through it; a second link to a file
// was once emptied when the record was written.
TEST(InstanceLockFile, EntryThatIsNoLockFileIsReplaced)
{
    const TemporaryDirectory elsewhere("instance-lock-elsewhere");
    const std::string target = (elsewhere.path() / "target").string();
    const struct {
        const char* name;
        std::function<void(const std::string& entry)> make;
        bool needsRoot;
    } cases[] = {
        {"link to a file",
         [&](const std::string& entry) {
             std::ofstream(target) << "kept";
             ::symlink(target.c_str(), entry.c_str());
         },
         false},
        {"dangling link", [&](const std::string& entry) { ::symlink((target + "-none").c_str(), entry.c_str()); },
         false},
        {"link to a directory", [&](const std::string& entry) { ::symlink(elsewhere.path().c_str(), entry.c_str()); },
         false},
        {"second link to a file",
         [&](const std::string& entry) {
             std::ofstream(target) << "kept";
             ::link(target.c_str(), entry.c_str());
         },
         false},
        {"FIFO", [](const std::string& entry) { ::mkfifo(entry.c_str(), 0600); }, false},
        {"empty directory", [](const std::string& entry) { ::mkdir(entry.c_str(), 0700); }, false},
        {"socket", [](const std::string& entry) { BoundSocket(entry, -1); }, false},
        {"another user's file", PutAnotherUsersFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        const TemporaryDirectory data("instance-lock-data");
        const std::string entry = (data.path() / "vantorel-signer.lock").string();
        c.make(entry);
        SingleInstance first(DataDirectory::Open(data.path().string()));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, first.ClaimOrHandOver(std::string(), error)) << error;
        struct stat status {};
        ASSERT_EQ(0, ::lstat(entry.c_str(), &status));
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(::getuid(), status.st_uid);
        EXPECT_EQ(SingleInstance::Claim::AlreadyRunning,
                  SingleInstance(DataDirectory::Open(data.path().string())).ClaimOrHandOver(std::string(), error));
        std::ifstream kept(target);
        EXPECT_TRUE(!kept || std::string(std::istreambuf_iterator<char>(kept), {}) == "kept");
    }
}

// A regular file in the lock file's place may be the lock of a running client, whoever made it:
// root's start with the user's HOME once removed the lock of the user's running client and ran a
// second client beside it. Such a file is kept, and never written, while a process holds it; once
// it is let go, the next start replaces it. Another user's runs no client beside it. The user's
// own is the running client's lock whatever its links (a backup tool's hard link): later starts
// once refused it, and links no longer reached the user's client; they read its record. A start
// that read it and waited for its holder to end takes it then, and records where it listens: it
// once took it through the descriptor it read with, when the backup's link had gone meanwhile, and
// could write no record there.
TEST(InstanceLockFile, FileThatAClientHoldsIsKept)
{
    using Claim = SingleInstance::Claim;
    const auto withSecondLink = [](const std::string& entry) {
        std::ofstream(entry + ".backup") << "12\n\n";
        ::link((entry + ".backup").c_str(), entry.c_str());
    };
    const struct {
        const char* name;
        std::function<void(const std::string& entry)> make;
        const char* record;
        Claim withoutLink;
        Claim withLink;
        const char* says;
        bool needsRoot;
        // The backup's link goes while its holder still runs.
        bool secondLinkGoes;
    } cases[] = {
        {"another user's file", PutAnotherUsersFile, "12\n/not/ours\n", Claim::NoLock, Claim::NoLock,
         "is another user's, and a running client holds it", true, false},
        // Its holder's record says that it takes no links: the start learns so at once.
        {"the user's own file with a second link", withSecondLink, "12\n\n", Claim::AlreadyRunning, Claim::Unreachable,
         "it has no socket", false, false},
        {"the user's own file with a second link that goes before its holder ends", withSecondLink, "12\n\n",
         Claim::AlreadyRunning, Claim::Unreachable, "it has no socket", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        const TemporaryDirectory data("instance-lock-data");
        const std::string entry = (data.path() / "vantorel-signer.lock").string();
        c.make(entry);
        struct stat before {};
        ASSERT_EQ(0, ::lstat(entry.c_str(), &before));
        // Its client's lock: a lock of another open file, as another process's would be.
        UniqueFd held(::open(entry.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(0, ::flock(held.get(), LOCK_EX | LOCK_NB));
        for (const auto& [link, claim] :
             {std::make_pair(std::string(), c.withoutLink), std::make_pair(LINK, c.withLink)}) {
            std::string error;
            EXPECT_EQ(claim, SingleInstance(DataDirectory::Open(data.path().string())).ClaimOrHandOver(link, error))
                << error;
            if (claim != Claim::AlreadyRunning) {
                EXPECT_NE(std::string::npos, error.find(claim == Claim::NoLock ? entry + " " + c.says : c.says))
                    << error;
            }
        }
        struct stat after {};
        ASSERT_EQ(0, ::lstat(entry.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino);
        std::ifstream kept(entry);
        EXPECT_EQ(c.record, std::string(std::istreambuf_iterator<char>(kept), {}));

        // A start that meets it held, as one whose link the closing holder refused, and waits.
        const TemporaryDirectory sockets("instance-lock-sockets");
        auto waiting = std::make_unique<SingleInstance>(DataDirectory::Open(data.path().string()));
        std::string error;
        EXPECT_EQ(c.withoutLink, waiting->ClaimOrHandOver(std::string(), error)) << error;
        if (c.secondLinkGoes) {
            ASSERT_EQ(0, ::unlink((entry + ".backup").c_str()));
        }
        held.reset();
        if (c.withoutLink == Claim::NoLock) {
            // It had no lock to wait for: the next start replaces the file.
            waiting = std::make_unique<SingleInstance>(DataDirectory::Open(data.path().string()));
        }
        EXPECT_EQ(Claim::Client, waiting->ClaimOrHandOver(std::string(), error)) << error;
        ASSERT_EQ(SingleInstance::Listening::Started,
                  waiting->ListenForLaunchUrls(sockets.path().string(), [](const std::string&) {
                      return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::TAKEN);
                  }));
        const std::optional<InstanceLock::Holder> holder =
            InstanceLock(DataDirectory::Open(data.path().string())).ReadHolder();
        EXPECT_EQ(std::optional<InstanceLock::Holder>(
                      {::getpid(), RuntimeDirectory::SocketPath(sockets.path().string(), data.path().string())}),
                  holder);
        ASSERT_EQ(0, ::lstat(entry.c_str(), &after));
        EXPECT_EQ(1u, after.st_nlink);
        std::ifstream other(entry + ".backup");
        EXPECT_TRUE(!other || std::string(std::istreambuf_iterator<char>(other), {}) == c.record)
            << "the other link was written";
    }
}

// A backup tool (cp -al) adds a link to the running client's lock file: later starts still hand
// their links to that client.
TEST_F(SingleInstanceTest, SecondLinkToTheLockFileStillLeadsToTheClient)
{
    listen(LaunchMessage::TAKEN);
    const TemporaryDirectory backup("single-instance-backup");
    const std::filesystem::path lockFile = m_data.path() / "vantorel-signer.lock";
    ASSERT_EQ(0, ::link(lockFile.c_str(), (backup.path() / "vantorel-signer.lock").c_str()));
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::Taken, later(LINK, error)) << error;
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
    EXPECT_EQ(SingleInstance::Claim::AlreadyRunning, later(std::string(), error)) << error;
}

// A start opens the lock file and takes its lock a moment later: a start meanwhile may have
// replaced the file (root's, which took it for another user's) and hold the new one. The lock
// of the file whose name has gone keeps nobody out: a start that took it was a second client.
TEST(InstanceLockFile, StartTakesTheFileThatHasTheNameWhenItTakesTheLock)
{
    const TemporaryDirectory data("instance-lock-data");
    const std::string entry = (data.path() / "vantorel-signer.lock").string();
    SingleInstance start(DataDirectory::Open(data.path().string()));
    const std::string replacement = entry + ".new";
    UniqueFd held(::open(replacement.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_EQ(0, ::flock(held.get(), LOCK_EX | LOCK_NB));
    ASSERT_EQ(0, ::rename(replacement.c_str(), entry.c_str()));
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::AlreadyRunning, start.ClaimOrHandOver(std::string(), error));

    ASSERT_EQ(0, ::flock(held.get(), LOCK_UN));
    EXPECT_EQ(SingleInstance::Claim::Client, start.ClaimOrHandOver(std::string(), error)) << error;
    EXPECT_NE(0, ::flock(held.get(), LOCK_EX | LOCK_NB)) << "the start holds no lock of the file that has the name";
}

// Whatever the umask, every start can open a lock file it did not create to try its lock:
// another user's (root's) start left one that the user's start could not open, and the user was
// locked out until they removed it. Its own lock file of an older version is opened up too.
TEST(InstanceLockFile, OthersCanOpenItToTryItsLock)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older version's lock file" : "a new lock file");
        const TemporaryDirectory data("instance-lock-data");
        const std::string entry = (data.path() / "vantorel-signer.lock").string();
        if (older) {
            ::close(::open(entry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        }
        const mode_t umask = ::umask(077);
        SingleInstance start(DataDirectory::Open(data.path().string()));
        ::umask(umask);
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, start.ClaimOrHandOver(std::string(), error)) << error;
        struct stat status {};
        ASSERT_EQ(0, ::stat(entry.c_str(), &status));
        EXPECT_EQ(0644u, status.st_mode & 07777);
    }
}

// Starts that meet such an entry together replace it once: one of them is the client.
TEST(InstanceLockFile, StartsThatReplaceItTogetherMakeOneClient)
{
    const TemporaryDirectory data("instance-lock-data");
    ASSERT_EQ(0, ::mkfifo((data.path() / "vantorel-signer.lock").c_str(), 0600));
    constexpr int STARTS = 16;
    std::atomic<bool> go{false};
    std::vector<std::future<std::unique_ptr<SingleInstance>>> starts;
    for (int start = 0; start < STARTS; ++start) {
        starts.push_back(std::async(std::launch::async, [&] {
            while (!go) {
                std::this_thread::yield();
            }
            auto instance = std::make_unique<SingleInstance>(DataDirectory::Open(data.path().string()));
            std::string error;
            return instance->ClaimOrHandOver(std::string(), error) == SingleInstance::Claim::Client
                       ? std::move(instance)
                       : nullptr;
        }));
    }
    go = true;
    // Held until every start has ended: a client that went would let the next one in.
    std::vector<std::unique_ptr<SingleInstance>> clients;
    for (auto& start : starts) {
        if (std::unique_ptr<SingleInstance> client = start.get()) {
            clients.push_back(std::move(client));
        }
    }
    EXPECT_EQ(1u, clients.size());
}

// Where the entry cannot be replaced there is no lock, and no start is a client: nothing would
// keep a second one from running beside it. The reason names the file.
TEST(InstanceLockFile, EntryThatCannotBeReplacedRunsNoClient)
{
    const TemporaryDirectory data("instance-lock-data");
    const std::string entry = (data.path() / "vantorel-signer.lock").string();
    ASSERT_EQ(0, ::mkdir(entry.c_str(), 0700));
    std::ofstream(entry + "/content") << "x";
    for (const std::string& link : {std::string(), LINK}) {
        SingleInstance start(DataDirectory::Open(data.path().string()));
        std::string error;
        EXPECT_EQ(SingleInstance::Claim::NoLock, start.ClaimOrHandOver(link, error));
        EXPECT_NE(std::string::npos, error.find(entry)) << error;
    }
    EXPECT_TRUE(std::filesystem::exists(entry + "/content"));
}

// A client whose data directory is on a small file system of the test's own, with its log.
class SingleInstanceOnAFullDisk : public vantorel::testing::LogFile {};

// A disk that is full when the client starts: its record could not be written, and every later
// start, finding none, gave up on the client for the whole run. It is written once space comes
// back, whichever record it is, and the failure is logged once.
TEST_F(SingleInstanceOnAFullDisk, RecordIsWrittenOnceSpaceComesBack)
{
    const struct {
        const char* name;
        bool listens;
        SingleInstance::Claim claim;
        const char* logged;
    } cases[] = {
        {"listening", true, SingleInstance::Claim::Taken, "where links reach this client"},
        {"without a socket", false, SingleInstance::Claim::Unreachable, "that links cannot reach this client"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TmpfsMount disk("64k");
        VANTOREL_SKIP_UNLESS_MOUNTED(disk);
        const std::string data = disk.path().string();
        const TemporaryDirectory sockets("single-instance-sockets");
        ASSERT_TRUE(disk.fill()) << std::strerror(errno);
        auto running = std::make_unique<SingleInstance>(DataDirectory::Open(data));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, running->ClaimOrHandOver(std::string(), error)) << error;
        running->ListenForLaunchUrls(c.listens ? sockets.path().string() : std::string(), [](const std::string&) {
            return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::TAKEN);
        });
        EXPECT_FALSE(InstanceLock(DataDirectory::Open(data)).ReadHolder());

        ASSERT_EQ(0, ::unlink((disk.path() / "filler").c_str()));
        EXPECT_EQ(c.claim, SingleInstance(DataDirectory::Open(data)).ClaimOrHandOver(LINK, error)) << error;
        running.reset();
        const std::vector<std::string> logged = Records(lines());
        const std::string failure =
            "(W): Cannot record " + std::string(c.logged) + ": No space left on device. Trying again until it can.";
        EXPECT_EQ(1, std::count(logged.begin(), logged.end(), failure)) << ::testing::PrintToString(logged);
        const std::string recorded =
            "(M): Recorded " + std::string(c.logged) + ": the lock file could be written again.";
        EXPECT_EQ(1, std::count(logged.begin(), logged.end(), recorded)) << ::testing::PrintToString(logged);
    }
}

// The record beside the lock is read while the holder may be writing it: only a whole record
// counts, and nothing in it can lead a later start out of the user's own socket paths.
TEST(InstanceLockRecord, OnlyAWholeRecordCounts)
{
    const std::string whole = InstanceLock::FormatRecord({4242, "/run/user/1000/vantorel-signer/launch.sock"});
    ASSERT_TRUE(InstanceLock::ParseRecord(whole));
    EXPECT_EQ(4242, InstanceLock::ParseRecord(whole)->pid);
    for (size_t length = 0; length < whole.size(); ++length) {
        EXPECT_FALSE(InstanceLock::ParseRecord(whole.substr(0, length))) << length;
    }
    ASSERT_TRUE(InstanceLock::ParseRecord("17\n\n"));
    EXPECT_EQ("", InstanceLock::ParseRecord("17\n\n")->socketPath);
    for (const char* refused : {"0\n/a\n", "-1\n/a\n", "x\n/a\n", "17\nrelative\n", "17\n/a\n/b\n", "17\n/a\x1b\n",
                                "99999999999\n/a\n", "17 /a\n"}) {
        EXPECT_FALSE(InstanceLock::ParseRecord(refused)) << refused;
    }
}

}  // namespace
