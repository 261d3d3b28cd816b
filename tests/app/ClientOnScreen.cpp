#include "ClientOnScreen.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vantorel::testing {

namespace {

using namespace std::chrono_literals;

const char* const WINDOW_TITLE = "Vantorel Vaduru";
// Long enough for a loaded machine; a client that waits for a click never gets there.
constexpr auto SHOWS_WITHIN = 60s;
// Once its window has gone the client ends within 2 s (the HTTP library's shutdown limit); the
// rest is room for a loaded machine.
constexpr auto ENDS_WITHIN = 15s;

// The options with the client's HOME and the test's display, and without a runtime directory.
ClientProgram::Options OnScreen(ClientProgram::Options options, const std::string& home, const XvfbServer& xserver)
{
    options.environment["HOME"] = home;
    options.environment["DISPLAY"] = xserver.display();
    options.environment["XDG_RUNTIME_DIR"] = std::nullopt;
    return options;
}

}  // namespace

ClientOnScreen::ClientOnScreen(const std::string& home, const XvfbServer& xserver, ClientProgram::Options options)
    : m_display(xserver.display()), m_program(OnScreen(std::move(options), home, xserver))
{
}

std::optional<unsigned long> ClientOnScreen::waitForWindow()
{
    std::optional<unsigned long> window;
    m_program.waitUntil([this, &window] { return (window = look(0)).has_value(); }, SHOWS_WITHIN);
    return window;
}

std::optional<int> ClientOnScreen::close(unsigned long window)
{
    m_display.requestClose(window);
    const auto deadline = std::chrono::steady_clock::now() + ENDS_WITHIN;
    std::optional<int> status;
    while (!(status = m_program.waitFor(20ms)) && std::chrono::steady_clock::now() < deadline) {
        look(window);
    }
    return status;
}

bool ClientOnScreen::waitForErrorOutput(const std::string& text)
{
    return m_program.waitUntil([this, &text] { return m_program.errorOutput().find(text) != std::string::npos; },
                               SHOWS_WITHIN);
}

std::string ClientOnScreen::report()
{
    std::string text = "other windows:";
    for (const std::string& name : m_otherWindows) {
        text += " \"" + name + "\"";
    }
    return text + "; " + m_program.report();
}

std::optional<unsigned long> ClientOnScreen::look(unsigned long known)
{
    std::optional<unsigned long> window;
    for (const XDisplay::Window& shown : m_display.mappedWindows()) {
        if (shown.id == known) {
            continue;
        }
        if (known == 0 && shown.name == WINDOW_TITLE) {
            window = shown.id;
        } else if (std::find(m_otherWindows.begin(), m_otherWindows.end(), shown.name) == m_otherWindows.end()) {
            m_otherWindows.push_back(shown.name);
        }
    }
    return window;
}

}  // namespace vantorel::testing
