// The client program itself, started while a client of the same user runs: it hands its link
// over the socket, reports by its exit status whether the link was taken, and shows no link on
// its command line meanwhile.
#include "ClientHome.h"
#include "ClientOnScreen.h"
#include "ClientProgram.h"
#include "DataDirectory.h"
#include "InstanceLock.h"
#include "LaunchMessage.h"
#include "RuntimeDirectory.h"
#include "SingleInstance.h"
#include "SingleInstancePrinter.h"
#include "UniqueFd.h"
#include "UnixSocket.h"
#include "Utf8Text.h"

#include "ScopedEnvironment.h"
#include "StandinOrchestrator.h"
#include "TemporaryDirectory.h"
#include "TmpfsMount.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <wx/stdpaths.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::ClientHome;
using vantorel::testing::ClientOnScreen;
using vantorel::testing::ClientProgram;
using vantorel::testing::LogTextOf;
using vantorel::testing::PrepareDataDirectory;
using vantorel::testing::ReadHolderRecord;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::TemporaryDirectory;
using vantorel::testing::TmpfsMount;
using vantorel::testing::TodaysLogName;
using vantorel::testing::XvfbServer;

const std::string JWT = "eyJhbGciOiJFUzI1NiJ9.eyJzdWIiOiJzZWNvbmQtc3RhcnQifQ.c2lnbmF0dXJl";
const std::string LINK = "vantorel-signer://sign?token=tok-2&jwt=" + JWT;
// A start that hands its link over ends within seconds; this is a hang guard.
constexpr auto START_ENDS_WITHIN = 60s;

// True when a log file in the client's data directory holds the text.
bool DataDirectoryLogMentions(const std::string& text)
{
    const std::filesystem::path directory(ToUtf8(wxStandardPaths::Get().GetUserDataDir()));
    return LogTextOf(directory).find(text) != std::string::npos;
}

std::string CommandLineOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// XDG_RUNTIME_DIR of this test and of the program it starts, restored afterwards.
class ScopedRuntimeDirectory {
public:
    ScopedRuntimeDirectory() { ::setenv("XDG_RUNTIME_DIR", m_directory.path().c_str(), 1); }
    ~ScopedRuntimeDirectory() { ::unsetenv("XDG_RUNTIME_DIR"); }
    ScopedRuntimeDirectory(const ScopedRuntimeDirectory&) = delete;
    ScopedRuntimeDirectory& operator=(const ScopedRuntimeDirectory&) = delete;

private:
    TemporaryDirectory m_directory{"second-start"};
};

std::string DataDirectoryPath()
{
    return ToUtf8(wxStandardPaths::Get().GetUserDataDir());
}

// A client that runs (this test) and a program started after it with the given arguments.
class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DataDirectory::Open(DataDirectoryPath()).IsOpen());
        m_running = std::make_unique<SingleInstance>(DataDirectory::Open(DataDirectoryPath()));
        std::string error;
        ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error)) << error;
    }

    // Answers every link with the answer line, until answer() changes it; listens where a client
    // in this test's environment would.
    void listen(const std::string& line)
    {
        listenIn(RuntimeDirectory::Choose(std::getenv("XDG_RUNTIME_DIR"), DataDirectory::Open(DataDirectoryPath())),
                 line);
    }

    void listenIn(const std::string& socketDirectory, const std::string& line)
    {
        answer(line);
        m_running->ListenForLaunchUrls(socketDirectory, [this](const std::string& link) {
            // The program waits for this answer: it still runs while we look at it.
            while (m_child.load() == 0) {
                std::this_thread::sleep_for(1ms);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_links.push_back(link);
            m_commandLine = CommandLineOf(m_child.load());
            return LaunchUrlListener::LinkAnswer::Now(m_answer);
        });
    }

    void answer(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = line;
    }

    // Starts the client program with the arguments, in this test's environment.
    std::unique_ptr<ClientProgram> spawn(std::vector<std::string> arguments)
    {
        auto program = std::make_unique<ClientProgram>(ClientProgram::Options{std::move(arguments), {}, {}});
        m_child = program->pid();
        return program;
    }

    // Runs the client program with the arguments; its exit status. What it said is in m_said.
    int start(std::vector<std::string> arguments)
    {
        const std::unique_ptr<ClientProgram> program = spawn(std::move(arguments));
        const std::optional<int> status = program->waitFor(START_ENDS_WITHIN);
        EXPECT_TRUE(status) << "the start did not end";
        m_said = program->errorOutput();
        return status.value_or(-1);
    }

    std::vector<std::string> links()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_links;
    }

    ScopedRuntimeDirectory m_runtime;
    std::atomic<pid_t> m_child{0};
    std::mutex m_mutex;
    std::string m_answer;
    std::vector<std::string> m_links;
    std::string m_commandLine;
    std::string m_said;
    // Last: its listener's thread writes the members above until it has stopped.
    std::unique_ptr<SingleInstance> m_running;
};

TEST_F(SecondStart, TakenLinkEndsTheStartWithSuccess)
{
    listen(LaunchMessage::TAKEN);
    EXPECT_EQ(EXIT_SUCCESS, start({LINK}));
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
}

// Starts with and without a runtime directory once split into two clients, each with its own
// lock: the lock now lives in the data directory, and the client says where it listens.
TEST_F(SecondStart, StartInAnotherEnvironmentReachesTheRunningClient)
{
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    listenIn(RuntimeDirectory::Choose(nullptr, DataDirectory::Open(DataDirectoryPath())), LaunchMessage::TAKEN);
    EXPECT_EQ(EXIT_SUCCESS, start({LINK})) << "with a runtime directory, to a client without one";

    m_running = std::make_unique<SingleInstance>(DataDirectory::Open(DataDirectoryPath()));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error)) << error;
    listenIn(RuntimeDirectory::Choose(runtime.c_str(), DataDirectory::Open(DataDirectoryPath())), LaunchMessage::TAKEN);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(EXIT_SUCCESS, start({LINK})) << "without a runtime directory, to a client with one";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(2u, links().size());
}

// A closing client refuses links. The start waits until that client has ended, then is the
// client itself (with the lock, so later starts come to it) and runs the link: never a second
// client beside one that still runs.
TEST_F(SecondStart, RefusedLinkRunsOnceTheClosingClientHasEnded)
{
    listen(LaunchMessage::REFUSED);
    const std::unique_ptr<ClientProgram> program = spawn({LINK});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    ASSERT_TRUE(program->waitUntil([this] { return !links().empty(); }, 30s)) << program->report();
    ASSERT_FALSE(program->waitFor(300ms)) << "the start ended while the closing client still ran";
    EXPECT_FALSE(DataDirectoryLogMentions("this start waited for it to end"));

    m_running.reset();
    bool runsTheClient = false;
    while (!runsTheClient && !program->waitFor(20ms) && std::chrono::steady_clock::now() < deadline) {
        runsTheClient = DataDirectoryLogMentions("this start waited for it to end and runs the link");
    }
    EXPECT_TRUE(runsTheClient) << "the start ended or gave no sign of being the client";
    SingleInstance third(DataDirectory::Open(DataDirectoryPath()));
    std::string error;
    EXPECT_EQ(SingleInstance::Claim::AlreadyRunning, third.ClaimOrHandOver(std::string(), error))
        << "the start that took over holds the lock";
    program->kill();
    EXPECT_EQ(std::vector<std::string>{LINK}, links());
}

// A client in a signing run, or one that would not start the link, or one that links cannot
// reach, keeps it from running anywhere: the start ends with a failure instead of running a
// client of its own.
TEST_F(SecondStart, BusyRejectingOrUnreachableClientEndsTheStartWithFailure)
{
    listen(LaunchMessage::BUSY);
    for (const char* line : {LaunchMessage::BUSY, LaunchMessage::REJECTED}) {
        SCOPED_TRACE(line);
        answer(line);
        EXPECT_EQ(EXIT_FAILURE, start({LINK}));
    }
    EXPECT_EQ(2u, links().size());

    m_running = std::make_unique<SingleInstance>(DataDirectory::Open(DataDirectoryPath()));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, m_running->ClaimOrHandOver(std::string(), error)) << error;
    listenIn(std::string(), LaunchMessage::TAKEN);
    EXPECT_EQ(EXIT_FAILURE, start({LINK})) << "a client that takes no links";
    EXPECT_EQ(2u, links().size());
}

TEST_F(SecondStart, StartWithoutALinkSendsNothing)
{
    listen(LaunchMessage::TAKEN);
    EXPECT_EQ(EXIT_SUCCESS, start({}));
    EXPECT_TRUE(links().empty());
}

// Every local user can read a process's command line for as long as it runs.
TEST_F(SecondStart, CommandLineShowsNoLinkWhileTheStartRuns)
{
    listen(LaunchMessage::TAKEN);
    EXPECT_EQ(EXIT_SUCCESS, start({LINK, "--another", JWT}));
    ASSERT_EQ(1u, links().size());
    std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_NE(std::string::npos, m_commandLine.find("vantorel-signer")) << "the program name stays";
    EXPECT_EQ(std::string::npos, m_commandLine.find(JWT));
    EXPECT_EQ(std::string::npos, m_commandLine.find("token="));
}

// Each answer of the running client gets its own words. A link withdrawn because the window did
// not take it in time was once reported as a signing run in progress, which there is none of.
TEST_F(SecondStart, EachAnswerIsToldInItsOwnWords)
{
    listen(LaunchMessage::TAKEN);
    const struct {
        const char* answer;
        int status;
        const char* says;
    } cases[] = {
        {LaunchMessage::TAKEN, EXIT_SUCCESS, ""},
        {LaunchMessage::BUSY, EXIT_FAILURE, "A signing run is in progress in the running Vantorel Vaduru"},
        {LaunchMessage::WITHDRAWN, EXIT_FAILURE,
         "did not take the link in time: the link was not started. Open it again."},
        {LaunchMessage::REJECTED, EXIT_FAILURE, "did not start the link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answer(c.answer);
        EXPECT_EQ(c.status, start({LINK}));
        EXPECT_NE(std::string::npos, m_said.find(c.says)) << m_said;
        if (c.answer != LaunchMessage::BUSY) {
            EXPECT_EQ(std::string::npos, m_said.find("in progress")) << m_said;
        }
    }
}

// A running client whose socket someone removed takes no links. The start waits for it as for a
// closing client, then says that its links cannot reach it and how to go on; it once said that
// the client was closing and did not end.
TEST_F(SecondStart, ClientWhoseSocketIsGoneIsToldAsOneThatTakesNoLinks)
{
    listen(LaunchMessage::TAKEN);
    const std::string socket = RuntimeDirectory::SocketPath(
        RuntimeDirectory::Choose(std::getenv("XDG_RUNTIME_DIR"), DataDirectory::Open(DataDirectoryPath())),
        DataDirectoryPath());
    ASSERT_EQ(0, ::unlink(socket.c_str()));
    EXPECT_EQ(EXIT_FAILURE, start({LINK}));
    EXPECT_NE(std::string::npos, m_said.find("cannot reach it (its socket " + socket +
                                             " is gone): close the running Vantorel Vaduru before you open the "
                                             "next link."))
        << m_said;
    EXPECT_EQ(std::string::npos, m_said.find("closing")) << m_said;
    EXPECT_TRUE(links().empty());
}

// The HOME, runtime directory and display of client programs of the test's own.
ClientProgram::Options OptionsFor(const std::string& home, const std::string& runtime,
                                  std::vector<std::string> arguments = {}, const std::string& workingDirectory = {})
{
    return {std::move(arguments), {{"HOME", home}, {"XDG_RUNTIME_DIR", runtime}}, workingDirectory};
}

// The record in the lock of a data directory once one of the programs holds it and listens; none
// once they have all ended without it (a start that could not become the program ends at once).
std::optional<InstanceLock::Holder> WaitForHolder(const std::filesystem::path& dataDirectory,
                                                  const std::vector<ClientProgram*>& candidates)
{
    std::optional<InstanceLock::Holder> found;
    WaitUntil(
        [&] {
            const std::optional<InstanceLock::Holder> holder = ReadHolderRecord(dataDirectory);
            const auto holds = [&holder](ClientProgram* candidate) { return candidate->pid() == holder->pid; };
            if (holder && !holder->socketPath.empty() && std::any_of(candidates.begin(), candidates.end(), holds)) {
                found = holder;
            }
            return found.has_value();
        },
        candidates, 60s);
    return found;
}

// The process that answers on the socket.
pid_t ListenerOf(const std::string& socketPath)
{
    const UniqueFd connection = UnixSocket::Connect(socketPath);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (!connection || ::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return 0;
    }
    return credentials.pid;
}

bool ServiceSaw(const StandinOrchestrator& service, const std::string& token)
{
    const auto requests = service.requests();
    return std::any_of(requests.begin(), requests.end(),
                       [&token](const auto& request) { return request.target.find(token) != std::string::npos; });
}

// Whether the service saw a request of the session that the client runs within a minute (a run's
// first request comes within seconds; this is a hang guard); false once the client has ended.
bool ServiceSees(const StandinOrchestrator& service, const std::string& token, ClientProgram& client)
{
    return client.waitUntil([&] { return ServiceSaw(service, token); }, 60s);
}

// How each program ended, or that it still runs, and its error output.
std::string Reports(const std::vector<ClientProgram*>& programs)
{
    std::string text;
    for (ClientProgram* program : programs) {
        text += "\nstart " + std::to_string(program->pid()) + ": " + program->report();
    }
    return text;
}

// Several starts wait for a closing client; once it has ended, the one that takes its place runs
// its own link, and the links of the others find that run in progress. It once published its
// socket before it took its own link, and a waiting start's link took the run.
TEST(StartsAfterAClosingClient, TheStartThatTakesItsPlaceRunsItsOwnLink)
{
    StandinOrchestrator service;
    const ClientHome home(service.baseUrl());
    const TemporaryDirectory runtime("closing-runtime");
    auto closing = std::make_unique<SingleInstance>(DataDirectory::Open(home.dataDirectory().string()));
    std::string error;
    ASSERT_EQ(SingleInstance::Claim::Client, closing->ClaimOrHandOver(std::string(), error)) << error;
    std::atomic<int> refused{0};
    ASSERT_EQ(SingleInstance::Listening::Started,
              closing->ListenForLaunchUrls(
                  RuntimeDirectory::Choose(runtime.path().c_str(), DataDirectory::Open(home.dataDirectory().string())),
                  [&refused](const std::string&) {
                      ++refused;
                      return LaunchUrlListener::LinkAnswer::Now(LaunchMessage::REFUSED);
                  }));
    constexpr int STARTS = 4;
    std::vector<std::string> tokens;
    std::vector<std::unique_ptr<ClientProgram>> starts;
    std::vector<ClientProgram*> programs;
    for (int start = 0; start < STARTS; ++start) {
        const auto session = service.createSession(std::string(), 1000000);
        tokens.push_back(session.token);
        starts.push_back(
            std::make_unique<ClientProgram>(OptionsFor(home.path(), runtime.path().string(), {session.launchUrl})));
        programs.push_back(starts.back().get());
    }
    ASSERT_TRUE(WaitUntil([&refused] { return refused == STARTS; }, programs, 60s))
        << refused.load() << " links refused" << Reports(programs);
    closing.reset();

    const std::optional<InstanceLock::Holder> holder = WaitForHolder(home.dataDirectory(), programs);
    ASSERT_TRUE(holder) << "no start took the closing client's place" << Reports(programs);
    const size_t client =
        static_cast<size_t>(std::find_if(starts.begin(), starts.end(),
                                         [&holder](const auto& start) { return start->pid() == holder->pid; }) -
                            starts.begin());
    for (size_t start = 0; start < starts.size(); ++start) {
        if (start != client) {
            EXPECT_EQ(std::optional<int>(EXIT_FAILURE), starts[start]->waitFor(START_ENDS_WITHIN));
            EXPECT_NE(std::string::npos, starts[start]->errorOutput().find("A signing run is in progress"))
                << starts[start]->errorOutput();
        }
    }
    EXPECT_TRUE(ServiceSees(service, tokens[client], *starts[client]))
        << "the link of the start that took over did not run: " << starts[client]->report();
    for (size_t start = 0; start < tokens.size(); ++start) {
        if (start != client) {
            EXPECT_FALSE(ServiceSaw(service, tokens[start])) << "the link of start " << start << " ran";
        }
    }
    const std::string log = home.logText();
    const std::string runsItsLink = "this start waited for it to end and runs the link";
    EXPECT_NE(std::string::npos, log.find(runsItsLink));
    EXPECT_EQ(log.find(runsItsLink), log.rfind(runsItsLink));
}

// A relative HOME names a data directory in each working directory: starts from two of them are
// two clients, each with a socket and settings of its own. They once shared one socket name, so
// that links from one directory reached the client of the other, and the settings file was looked
// for under the data directory a second time.
TEST(StartsWithARelativeHome, EachWorkingDirectoryHasAClientOfItsOwn)
{
    const TemporaryDirectory runtime("relative-home-runtime");
    const TemporaryDirectory first("relative-home-a");
    const TemporaryDirectory second("relative-home-b");
    const struct {
        const TemporaryDirectory& workingDirectory;
        const char* configuredHost;
    } starts[] = {{first, "a-config.example"}, {second, "b-config.example"}};
    std::vector<std::unique_ptr<ClientProgram>> clients;
    std::vector<InstanceLock::Holder> holders;
    for (const auto& start : starts) {
        const std::filesystem::path dataDirectory = start.workingDirectory.path() / "h" / ".Vantorel Vaduru";
        // Plain http to another computer: the client refuses it at start and says so in its log.
        PrepareDataDirectory(dataDirectory, std::string("http://") + start.configuredHost);
        clients.push_back(std::make_unique<ClientProgram>(
            OptionsFor("h", runtime.path().string(), {}, start.workingDirectory.path().string())));
        const std::optional<InstanceLock::Holder> holder = WaitForHolder(dataDirectory, {clients.back().get()});
        ASSERT_TRUE(holder) << "no client in " << start.workingDirectory.path() << ": " << clients.back()->report();
        holders.push_back(*holder);
    }
    EXPECT_NE(holders[0].socketPath, holders[1].socketPath);
    for (size_t start = 0; start < holders.size(); ++start) {
        EXPECT_EQ(holders[start].pid, ListenerOf(holders[start].socketPath)) << holders[start].socketPath;
        const std::string log = LogTextOf(starts[start].workingDirectory.path() / "h" / ".Vantorel Vaduru");
        EXPECT_NE(std::string::npos, log.find(starts[start].configuredHost)) << "settings not read: " << log;
    }
}

// A dotfile manager keeps the data directory elsewhere and links it into HOME: the user's own link
// is followed, and the client keeps its lock, socket and log there.
TEST(StartsWithALinkedDataDirectory, UseTheDirectoryTheUsersLinkLeadsTo)
{
    StandinOrchestrator service;
    const TemporaryDirectory home("linked-data-home");
    const TemporaryDirectory kept("linked-data-kept");
    const TemporaryDirectory runtime("linked-data-runtime");
    const std::filesystem::path dataDirectory = kept.path() / "vantorel";
    PrepareDataDirectory(dataDirectory, service.baseUrl());
    std::filesystem::create_directory_symlink(dataDirectory, home.path() / ".Vantorel Vaduru");

    ClientProgram client(OptionsFor(home.path().string(), runtime.path().string()));
    ASSERT_TRUE(WaitForHolder(dataDirectory, {&client})) << client.report();
    const auto session = service.createSession(std::string(), 1000000);
    ClientProgram later(OptionsFor(home.path().string(), runtime.path().string(), {session.launchUrl}));
    EXPECT_EQ(std::optional<int>(EXIT_SUCCESS), later.waitFor(START_ENDS_WITHIN)) << later.report();
    EXPECT_TRUE(ServiceSees(service, session.token, client))
        << "the running client did not run the link: " << client.report();
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDirectory / TodaysLogName()));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / ".Vantorel Vaduru"));
}

// A lock file that is no regular file of the user's with one link is replaced; where it cannot
// be, the start says so and runs no client: a client without the lock once ran beside every
// other. A second link to another file once passed for the lock file, and that file was emptied.
TEST(StartsWithABrokenLockFile, ReplaceItOrRunNoClient)
{
    const TemporaryDirectory runtime("broken-lock-runtime");
    const struct {
        const char* name;
        std::function<void(const std::string& entry)> make;
        bool runs;
    } cases[] = {
        {"FIFO", [](const std::string& entry) { ::mkfifo(entry.c_str(), 0600); }, true},
        {"second link to a file",
         [](const std::string& entry) {
             ::link((std::filesystem::path(entry).parent_path() / "notes.txt").c_str(), entry.c_str());
         },
         true},
        {"directory with content",
         [](const std::string& entry) {
             ::mkdir(entry.c_str(), 0700);
             std::ofstream(entry + "/content") << "x";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientHome home;
        const std::string entry = (home.dataDirectory() / "vantorel-signer.lock").string();
        const std::filesystem::path notes = home.dataDirectory() / "notes.txt";
        std::ofstream(notes) << "notes";
        c.make(entry);
        ClientProgram program(OptionsFor(home.path(), runtime.path().string()));
        if (c.runs) {
            EXPECT_TRUE(WaitForHolder(home.dataDirectory(), {&program})) << program.report();
        } else {
            EXPECT_EQ(std::optional<int>(EXIT_FAILURE), program.waitFor(START_ENDS_WITHIN));
            EXPECT_NE(std::string::npos, program.errorOutput().find("did not start: the lock file " + entry))
                << program.errorOutput();
        }
        std::ifstream kept(notes);
        EXPECT_EQ("notes", std::string(std::istreambuf_iterator<char>(kept), {}));
    }
}

// Backup tools that hard-link snapshots (cp -al) add a link to the running client's lock file.
// Later starts once refused such a file as one with 2 links, and links no longer reached the
// user's own client: they hand it over, and the client runs it.
TEST(StartsWithASecondLinkToTheLockFile, HandTheirLinkToTheRunningClient)
{
    StandinOrchestrator service;
    const ClientHome home(service.baseUrl());
    const TemporaryDirectory runtime("second-link-runtime");
    const TemporaryDirectory snapshot("second-link-snapshot");
    ClientProgram client(OptionsFor(home.path(), runtime.path().string()));
    ASSERT_TRUE(WaitForHolder(home.dataDirectory(), {&client})) << client.report();
    ASSERT_EQ(0, ::link((home.dataDirectory() / "vantorel-signer.lock").c_str(),
                        (snapshot.path() / "vantorel-signer.lock").c_str()));

    const auto session = service.createSession(std::string(), 1000000);
    ClientProgram later(OptionsFor(home.path(), runtime.path().string(), {session.launchUrl}));
    EXPECT_EQ(std::optional<int>(EXIT_SUCCESS), later.waitFor(START_ENDS_WITHIN)) << later.errorOutput();
    EXPECT_TRUE(ServiceSees(service, session.token, client))
        << "the running client did not run the link: " << client.report();
}

// A disk that is full when the client starts: the record of where it listens could not be
// written, and for the whole run every later start waited ten seconds and gave up on the running
// client, which "did not say where it listens". Once space comes back, a later start's link runs
// there.
TEST(StartsAfterTheDiskWasFull, HandTheirLinkToTheRunningClientOnceSpaceComesBack)
{
    const TmpfsMount disk("512k");
    VANTOREL_SKIP_UNLESS_MOUNTED(disk);
    StandinOrchestrator service;
    const std::filesystem::path dataDirectory = disk.path() / ".Vantorel Vaduru";
    PrepareDataDirectory(dataDirectory, service.baseUrl());
    ASSERT_TRUE(disk.fill()) << std::strerror(errno);
    const XvfbServer xserver;
    ClientOnScreen client(disk.path().string(), xserver);
    ASSERT_TRUE(client.waitForWindow()) << "the client's window did not show: " << client.report();
    const std::string failure = "Cannot record where links reach this client: No space left on device";
    ASSERT_TRUE(client.waitForErrorOutput(failure)) << client.report();
    EXPECT_FALSE(ReadHolderRecord(dataDirectory));

    ASSERT_EQ(0, ::unlink((disk.path() / "filler").c_str()));
    const TemporaryDirectory runtime("full-disk-runtime");
    const auto session = service.createSession(std::string(), 1000000);
    ClientProgram later(OptionsFor(disk.path().string(), runtime.path().string(), {session.launchUrl}));
    ASSERT_EQ(std::optional<int>(EXIT_SUCCESS), later.waitFor(START_ENDS_WITHIN)) << later.report();
    EXPECT_TRUE(ServiceSees(service, session.token, client.program()))
        << "the running client did not run the link: " << client.report();
    EXPECT_TRUE(client.waitForErrorOutput("Recorded where links reach this client")) << client.report();
    const std::string errorOutput = client.program().errorOutput();
    EXPECT_EQ(errorOutput.find(failure), errorOutput.rfind(failure)) << "logged more than once: " << errorOutput;
}

// The user's starts (a second uid here, whose HOME and runtime directory are its own) and starts
// of root with the user's HOME (sudo -E, su -m). Root's start once made root's data directory in
// that HOME (every later start of the user failed to open it), or root's socket directory in the
// user's data directory (the user's later clients could not listen), and left root's log files
// and caches there; before that, it removed the lock file of the user's running client and ran a
// client beside it. The checkout and TMPDIR may lie where only root can enter: the user's starts run
// a copy, and its HOME and runtime directory lie, where every user can pass.
class StartsOfAnotherUser : public ::testing::Test {
protected:
    static constexpr uid_t USER = 65534;

    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "starts under a second uid need root to run them as that user";
        }
        GiveToTheUser(m_home.path());
        GiveToTheUser(m_userRuntime.path());
    }

    std::unique_ptr<ClientProgram> userStart(std::vector<std::string> arguments = {}) const
    {
        return userStartIn(m_home.path(), std::move(arguments));
    }

    std::unique_ptr<ClientProgram> userStartIn(const std::string& home, std::vector<std::string> arguments = {}) const
    {
        return std::make_unique<ClientProgram>(OptionsFor(home, m_userRuntime.path().string(), std::move(arguments)),
                                               USER);
    }

    // Root's start with the user's HOME, a runtime directory given or none.
    std::unique_ptr<ClientProgram> rootStart(const std::string& home, const std::optional<std::string>& runtime) const
    {
        return std::make_unique<ClientProgram>(
            ClientProgram::Options{{LINK}, {{"HOME", home}, {"XDG_RUNTIME_DIR", runtime}}, {}});
    }

    // A start as root with the user's HOME ends at once, says whose HOME it is and how to start
    // instead.
    static void expectRefusedHome(ClientProgram& start, const std::string& home)
    {
        EXPECT_EQ(std::optional<int>(EXIT_FAILURE), start.waitFor(START_ENDS_WITHIN));
        const std::string said = start.errorOutput();
        EXPECT_NE(std::string::npos, said.find("did not start: HOME (" + home + ") belongs to nobody")) << said;
        EXPECT_NE(std::string::npos,
                  said.find("Start it as nobody, or as root with root's own HOME (sudo -H, sudo -i)"))
            << said;
    }

    // The user's start with a link hands it to the user's client.
    void expectLinkTaken(const std::string& home) const
    {
        const std::unique_ptr<ClientProgram> start = userStartIn(home, {LINK});
        EXPECT_EQ(std::optional<int>(EXIT_SUCCESS), start->waitFor(START_ENDS_WITHIN)) << start->errorOutput();
    }

    // The lock file as it stands; its mode is 0 while there is none.
    struct stat lockFile() const
    {
        struct stat status {};
        ::lstat(lockPath().c_str(), &status);
        return status;
    }
    std::string lockPath() const { return (m_home.dataDirectory() / "vantorel-signer.lock").string(); }

    // A start that runs no client: it ends with a failure and says why.
    void expectNoClient(ClientProgram& start, const std::string& says) const
    {
        EXPECT_EQ(std::optional<int>(EXIT_FAILURE), start.waitFor(START_ENDS_WITHIN));
        const std::string said = start.errorOutput();
        EXPECT_NE(std::string::npos, said.find("did not start: the lock file " + lockPath() + " " + says)) << said;
        EXPECT_NE(std::string::npos, said.find("Without its lock")) << said;
    }

    static void GiveToTheUser(const std::filesystem::path& path)
    {
        ASSERT_EQ(0, ::lchown(path.c_str(), USER, USER)) << path;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            ASSERT_EQ(0, ::lchown(entry.path().c_str(), USER, USER)) << entry.path();
        }
    }

    StandinOrchestrator m_service;
    ClientHome m_home{m_service.baseUrl(), TemporaryDirectory::Reach::EVERY_USER};
    TemporaryDirectory m_userRuntime{"other-user-runtime", TemporaryDirectory::Reach::EVERY_USER};
};

// Every entry under a directory, with its owner, in order.
std::vector<std::string> Listing(const std::filesystem::path& directory)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        entries.push_back(entry.path().lexically_relative(directory).string() + " (uid " +
                          std::to_string(status.st_uid) + ")");
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Root's start with the user's HOME, where the user has no data directory yet, and where there is
// one and root's start has the user's runtime directory (sudo -E keeps XDG_RUNTIME_DIR, which is
// not root's own, so the socket would have gone into the data directory): root's start makes
// nothing there, and the user's next start is the client and takes links.
TEST_F(StartsOfAnotherUser, RootsStartWithTheUsersHomeMakesNothingThere)
{
    const TemporaryDirectory bareHome("other-user-bare-home", TemporaryDirectory::Reach::EVERY_USER);
    GiveToTheUser(bareHome.path());
    const struct {
        const char* name;
        std::string home;
        std::optional<std::string> runtime;
    } cases[] = {
        {"no data directory yet", bareHome.path().string(), std::nullopt},
        {"a data directory, and the user's runtime directory", m_home.path(), m_userRuntime.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Listing(c.home);
        const std::unique_ptr<ClientProgram> root = rootStart(c.home, c.runtime);
        expectRefusedHome(*root, c.home);
        EXPECT_EQ(before, Listing(c.home));

        const std::unique_ptr<ClientProgram> client = userStartIn(c.home);
        const std::filesystem::path dataDirectory = std::filesystem::path(c.home) / ".Vantorel Vaduru";
        ASSERT_TRUE(WaitForHolder(dataDirectory, {client.get()})) << client->report();
        expectLinkTaken(c.home);
        for (const std::string& entry : Listing(c.home)) {
            EXPECT_EQ(std::string::npos, entry.find("(uid 0)")) << entry;
        }
    }
}

// While the user's client runs, root's start with the user's HOME leaves it alone: it once
// replaced that client's lock file and ran a second client. The user's next start hands its link
// to the user's client.
TEST_F(StartsOfAnotherUser, RootsStartLeavesTheUsersRunningClientAlone)
{
    const std::unique_ptr<ClientProgram> client = userStart();
    const std::optional<InstanceLock::Holder> holder = WaitForHolder(m_home.dataDirectory(), {client.get()});
    ASSERT_TRUE(holder) << client->report();
    const struct stat before = lockFile();
    EXPECT_EQ(USER, before.st_uid);
    EXPECT_EQ(0644u, before.st_mode & 07777);

    const TemporaryDirectory rootsRuntime("other-user-root-runtime");
    const std::unique_ptr<ClientProgram> root = rootStart(m_home.path(), rootsRuntime.path().string());
    expectRefusedHome(*root, m_home.path());
    EXPECT_EQ(before.st_ino, lockFile().st_ino);
    EXPECT_EQ(holder, ReadHolderRecord(m_home.dataDirectory()));
    EXPECT_FALSE(client->waitFor(0ms)) << "the user's client ended";

    expectLinkTaken(m_home.path());
    EXPECT_EQ(holder, ReadHolderRecord(m_home.dataDirectory()));
}

// A lock file of root's in the user's data directory, which an older version's client as root with
// the user's HOME made, is replaced by the user's next start once nobody holds it: one start as
// root does not lock the user out. While a client holds it, the user's start keeps it and runs no
// client.
TEST_F(StartsOfAnotherUser, UsersStartReplacesRootsLockFileOnceNobodyHoldsIt)
{
    // The user's earlier client left its lock file; root's client replaced it.
    const std::unique_ptr<ClientProgram> earlier = userStart();
    ASSERT_TRUE(WaitForHolder(m_home.dataDirectory(), {earlier.get()})) << earlier->report();
    earlier->kill();
    // As an older version's client did: a lock file of root's in its place, held while it ran.
    ASSERT_EQ(0, ::unlink(lockPath().c_str()));
    UniqueFd rootsClient(::open(lockPath().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    ASSERT_TRUE(rootsClient) << std::strerror(errno);
    ASSERT_EQ(0, ::fchmod(rootsClient.get(), 0644));
    ASSERT_EQ(0, ::flock(rootsClient.get(), LOCK_EX));
    const struct stat roots = lockFile();
    EXPECT_EQ(0u, roots.st_uid);
    EXPECT_EQ(0644u, roots.st_mode & 07777);

    const std::unique_ptr<ClientProgram> meanwhile = userStart();
    expectNoClient(*meanwhile, "is another user's, and a running client holds it");
    EXPECT_EQ(roots.st_ino, lockFile().st_ino);

    rootsClient.reset();
    const std::unique_ptr<ClientProgram> next = userStart();
    EXPECT_TRUE(WaitForHolder(m_home.dataDirectory(), {next.get()})) << next->report();
    EXPECT_EQ(USER, lockFile().st_uid);
}

// A lock file that the user's start cannot open to try its lock (root's, as an older version made
// it) is refused by name: the user can remove it.
TEST_F(StartsOfAnotherUser, LockFileThatCannotBeTriedIsNamed)
{
    ::close(::open(lockPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(0u, lockFile().st_uid);
    const std::unique_ptr<ClientProgram> start = userStart();
    expectNoClient(*start, "is another user's and cannot be opened to see whether a client holds it");
    EXPECT_NE(std::string::npos, start->errorOutput().find("remove that file")) << start->errorOutput();
    EXPECT_EQ(0u, lockFile().st_uid);
}

// What a link or an entry of the file system stands as: its owner, mode, device number and
// inode, or nothing where there is none.
std::string EntryOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "none";
    }
    return "uid " + std::to_string(status.st_uid) + " mode " + std::to_string(status.st_mode) + " rdev " +
           std::to_string(status.st_rdev) + " inode " + std::to_string(status.st_ino);
}

// Root's start with a HOME that everyone may write to (a sticky directory), where another user
// put a data directory with links at the day's log names, or a link to a directory of root's in
// the data directory's place. Root's client once created its log file where the link that led
// nowhere pointed, wrote into the device the other link led to, emptied it and made it root's
// alone at its next start, and took the linked directory of root's as its own (its mode became
// 0700, and it got root's lock, socket directory and log file). Now the start ends before any
// window shows, names the directory and its owner, and writes or changes nothing.
TEST_F(StartsOfAnotherUser, RootsStartUsesNothingThatAnotherUserPutInItsWay)
{
    namespace fs = std::filesystem;
    const TemporaryDirectory sharedHome("shared-home");
    ASSERT_EQ(0, ::chmod(sharedHome.path().c_str(), 01777));
    const TemporaryDirectory elsewhere("planted-targets");
    const fs::path device = elsewhere.path() / "device";
    ASSERT_EQ(0, ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)));
    ASSERT_EQ(0, ::chmod(device.c_str(), 0666));
    const fs::path rootsDirectory = elsewhere.path() / "root's";
    fs::create_directory(rootsDirectory);
    ASSERT_EQ(0, ::chmod(rootsDirectory.c_str(), 0755));
    const fs::path dataDirectory = sharedHome.path() / ".Vantorel Vaduru";
    const auto planted = [](const fs::path& target, const fs::path& link) {
        fs::create_symlink(target, link);
        ASSERT_EQ(0, ::lchown(link.c_str(), USER, USER));
    };
    const struct {
        const char* name;
        std::function<void()> make;
        std::string says;
    } cases[] = {
        {"another user's data directory with links at the day's log names",
         [&] {
             fs::create_directory(dataDirectory);
             ASSERT_EQ(0, ::chmod(dataDirectory.c_str(), 0777));
             GiveToTheUser(dataDirectory);
             planted(elsewhere.path() / "gone", dataDirectory / TodaysLogName());
             planted(device, dataDirectory / TodaysLogName(1));
         },
         "is a directory that belongs to nobody, not to root"},
        {"another user's link to a directory of root's", [&] { planted(rootsDirectory, dataDirectory); },
         "is a link that belongs to nobody, not to root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDirectory);
        c.make();
        const std::vector<std::string> before = Listing(sharedHome.path());
        const std::string deviceBefore = EntryOf(device);
        const std::string rootsDirectoryBefore = EntryOf(rootsDirectory);

        ClientProgram root(
            ClientProgram::Options{{LINK}, {{"HOME", sharedHome.path().string()}, {"XDG_RUNTIME_DIR", {}}}, {}});
        EXPECT_EQ(std::optional<int>(EXIT_FAILURE), root.waitFor(START_ENDS_WITHIN));
        EXPECT_NE(std::string::npos,
                  root.errorOutput().find("Vantorel Vaduru did not start: the data directory " +
                                          dataDirectory.string() + " " + c.says + ". It writes nothing there."))
            << root.errorOutput();
        EXPECT_EQ(before, Listing(sharedHome.path()));
        EXPECT_EQ(deviceBefore, EntryOf(device));
        EXPECT_EQ(rootsDirectoryBefore, EntryOf(rootsDirectory));
        EXPECT_TRUE(fs::is_empty(rootsDirectory));
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere.path() / "gone")));
    }
}

// The user database with the homes of root and of the user at the test's own directories.
std::string UserDatabase(const std::filesystem::path& file, const std::string& rootsHome, const std::string& usersHome)
{
    std::ifstream system("/etc/passwd");
    std::ofstream database(file);
    for (std::string line; std::getline(system, line);) {
        // name:password:uid:gid:gecos:home:shell
        std::vector<std::string> fields;
        for (size_t from = 0, to = 0; to != std::string::npos; from = to + 1) {
            to = line.find(':', from);
            fields.push_back(line.substr(from, to == std::string::npos ? std::string::npos : to - from));
        }
        if (fields.size() == 7 && (fields[2] == "0" || fields[2] == "65534")) {
            fields[5] = fields[2] == "0" ? rootsHome : usersHome;
        }
        for (size_t field = 0; field < fields.size(); ++field) {
            database << (field == 0 ? "" : ":") << fields[field];
        }
        database << "\n";
    }
    return file.string();
}

// Root's start where HOME cannot be used: unset, or in bytes that the toolkit cannot convert
// without a locale. The toolkit then took the home of the user that USER names, and root's client
// ran in that user's data directory. Now it runs in root's own home, and nothing of root's comes to
// the user's.
TEST_F(StartsOfAnotherUser, RootsStartWithoutAUsableHomeUsesRootsOwn)
{
    namespace fs = std::filesystem;
    const TemporaryDirectory rootsHome("roots-home");
    const TemporaryDirectory databases("user-database");
    const std::string database = UserDatabase(databases.path() / "passwd", rootsHome.path().string(), m_home.path());
    const fs::path rootsData = rootsHome.path() / ".Vantorel Vaduru";
    const fs::path notAscii = rootsHome.path() / "caf\xC3\xA9";
    fs::create_directory(notAscii);
    const struct {
        const char* name;
        std::optional<std::string> home;
    } cases[] = {{"HOME unset", std::nullopt}, {"HOME not in ASCII", notAscii.string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(rootsData);
        const std::vector<std::string> before = Listing(m_home.path());
        ClientProgram::Options options(
            {}, {{"HOME", c.home}, {"USER", "nobody"}, {"LOGNAME", "nobody"}, {"XDG_RUNTIME_DIR", {}}});
        options.userDatabase = database;
        ClientProgram root(options);
        EXPECT_TRUE(WaitForHolder(rootsData, {&root})) << root.report();
        root.kill();
        EXPECT_EQ(before, Listing(m_home.path()));
        EXPECT_TRUE(fs::exists(rootsData / TodaysLogName())) << root.report();
    }
}

// A start that cannot become the user's program says which call failed and why: it once ended
// silently, and tests that waited for its client failed a minute later with no reason. The wait
// for its client ends once it has ended, where it took the whole minute, and tells how it ended.
TEST_F(StartsOfAnotherUser, StartThatCannotBecomeTheProgramSaysWhy)
{
    const std::string missing = m_home.path() + "/missing";
    ClientProgram start(OptionsFor(m_home.path(), m_userRuntime.path().string(), {}, missing), USER);
    EXPECT_FALSE(WaitForHolder(m_home.dataDirectory(), {&start}));
    EXPECT_EQ("it ended with status 127; its error output:\nchdir(" + missing + "): No such file or directory\n",
              start.report());
    EXPECT_EQ(std::optional<int>(127), start.waitFor(START_ENDS_WITHIN));
    EXPECT_EQ("chdir(" + missing + "): No such file or directory\n", start.errorOutput());
}

// A TMPDIR of root's that no other user can enter (libpam-tmpdir gives each user one, /tmp/user/0),
// set before anything of the test is made.
class RootOnlyTmpdir {
protected:
    RootOnlyTmpdir() { m_environment.set("TMPDIR", m_directory.path().string()); }

private:
    TemporaryDirectory m_directory{"root-only-tmpdir"};
    ScopedEnvironment m_environment;
};

class StartsOfAnotherUserWithARootOnlyTmpdir : private RootOnlyTmpdir, public StartsOfAnotherUser {};

// The user could not run the copy of the client that the test put under TMPDIR ("execve(...):
// Permission denied"), nor enter a HOME there.
TEST_F(StartsOfAnotherUserWithARootOnlyTmpdir, RunTheUsersClient)
{
    const std::unique_ptr<ClientProgram> client = userStart();
    ASSERT_TRUE(WaitForHolder(m_home.dataDirectory(), {client.get()})) << client->report();
    expectLinkTaken(m_home.path());
}

}  // namespace
