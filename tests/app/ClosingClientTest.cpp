// The client program closed by its user while later starts hand it links: it ends within its
// shutdown bound, shows nothing that waits for a click, and every link it refused as it closed is
// in its log file.
#include "ClientHome.h"
#include "ClientProgram.h"
#include "LaunchMessage.h"
#include "RawHandOver.h"
#include "StandinOrchestrator.h"
#include "XDisplay.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::ClientHome;
using vantorel::testing::ClientProgram;
using vantorel::testing::HandOverRaw;
using vantorel::testing::ReadHolderRecord;
using vantorel::testing::StandinOrchestrator;
using vantorel::testing::XDisplay;
using vantorel::testing::XvfbServer;

const char* const WINDOW_TITLE = "Vantorel Vaduru";
const std::string NOT_TAKEN = "A link arrived while the window was closing and was not taken.";
// Once its window has gone the client ends within 2 s (the HTTP library's shutdown limit), after
// at most 1 s for a worker to let go; the rest is room for a loaded machine. A client that shows
// a dialog at exit never ends by itself.
constexpr auto ENDS_WITHIN = 15s;
constexpr int ROUNDS = 3;
constexpr int SENDERS = 2;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// One client program of a user of its own, with the stand-in as its configured server, on an X
// server where every window is the client's.
class ClientOfItsOwn {
public:
    ClientOfItsOwn(const std::string& serverUrl, const std::string& display)
        : m_home(serverUrl),
          m_program(
              ClientProgram::Options{{},
                                     {{"HOME", m_home.path()}, {"DISPLAY", display}, {"XDG_RUNTIME_DIR", std::nullopt}},
                                     {}})
    {
    }

    ClientProgram& program() { return m_program; }
    std::string logText() const { return m_home.logText(); }

    // Its socket, once it listens and its window is on screen; none once it has ended.
    std::optional<std::string> waitUntilListening(XDisplay& display, unsigned long& window)
    {
        std::optional<std::string> socketPath;
        m_program.waitUntil(
            [&] {
                const std::optional<InstanceLock::Holder> holder = ReadHolderRecord(m_home.dataDirectory());
                for (const XDisplay::Window& shown : display.mappedWindows()) {
                    if (shown.name == WINDOW_TITLE && holder && holder->pid == m_program.pid() &&
                        !holder->socketPath.empty()) {
                        window = shown.id;
                        socketPath = holder->socketPath;
                    }
                }
                return socketPath.has_value();
            },
            60s);
        return socketPath;
    }

private:
    ClientHome m_home;
    ClientProgram m_program;
};

// Later starts that hand the link over and over, from the moment they are let go until no client
// listens any more.
class Senders {
public:
    Senders(const std::string& socketPath, const std::string& link)
    {
        for (int sender = 0; sender < SENDERS; ++sender) {
            m_threads.emplace_back([this, socketPath, link] {
                while (!m_go) {
                    std::this_thread::yield();
                }
                const auto deadline = std::chrono::steady_clock::now() + 30s;
                while (std::chrono::steady_clock::now() < deadline) {
                    const std::string answer = HandOverRaw(socketPath, link);
                    if (answer.empty()) {
                        return;
                    }
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_answers.push_back(answer);
                }
            });
        }
    }

    ~Senders() { join(); }

    Senders(const Senders&) = delete;
    Senders& operator=(const Senders&) = delete;

    void go() { m_go = true; }

    std::vector<std::string> join()
    {
        m_go = true;
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        return m_answers;
    }

private:
    std::atomic<bool> m_go{false};
    std::mutex m_mutex;
    std::vector<std::string> m_answers;
    std::vector<std::thread> m_threads;
};

// Links arrive in the very moment the window closes, and go on until the client no longer
// listens. A link admitted as the window closed was once logged on its answer's thread after the
// log file had gone, and the toolkit showed the record in a dialog that waited for a click; a link
// refused once the window had gone left no record at all; and a flood of links that were not
// started kept the close from ever being handled.
TEST(ClosingClient, EndsWithoutADialogAndLogsEveryRefusedLink)
{
    StandinOrchestrator service;
    const XvfbServer xserver;
    XDisplay display(xserver.display());
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A session whose document never gets ready: a link that starts runs until the close.
        const std::string link = service.createSession(std::string(), 1000000).launchUrl;
        ClientOfItsOwn client(service.baseUrl(), xserver.display());
        unsigned long window = 0;
        const std::optional<std::string> socketPath = client.waitUntilListening(display, window);
        ASSERT_TRUE(socketPath) << "the client did not come up: " << client.program().report();

        Senders senders(*socketPath, link);
        senders.go();
        display.requestClose(window);
        std::vector<std::string> shownAfterClose;
        std::optional<int> status;
        const auto deadline = std::chrono::steady_clock::now() + ENDS_WITHIN;
        while (!(status = client.program().waitFor(20ms)) && std::chrono::steady_clock::now() < deadline) {
            for (const XDisplay::Window& shown : display.mappedWindows()) {
                if (shown.id != window &&
                    std::find(shownAfterClose.begin(), shownAfterClose.end(), shown.name) == shownAfterClose.end()) {
                    shownAfterClose.push_back(shown.name);
                }
            }
        }
        client.program().kill();
        const std::vector<std::string> answers = senders.join();

        EXPECT_EQ(std::optional<int>(0), status) << "the closed client did not end by itself";
        EXPECT_EQ(std::vector<std::string>{}, shownAfterClose) << "windows shown after the close";
        const auto refused = static_cast<size_t>(std::count(answers.begin(), answers.end(), LaunchMessage::REFUSED));
        EXPECT_LE(refused, Occurrences(client.logText(), NOT_TAKEN))
            << "links answered " << LaunchMessage::REFUSED << ", of " << answers.size() << " answered";
    }
}

}  // namespace
