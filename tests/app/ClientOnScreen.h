#pragma once

#include "ClientProgram.h"
#include "XDisplay.h"
#include "XvfbServer.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel::testing {

// The client program of a HOME on a test's X server, where every window is the client's; the
// names of the windows other than its own that it shows are kept.
class ClientOnScreen {
public:
    // With the options of the test's own (a file-size limit), to which the HOME, the display and
    // no runtime directory are added.
    ClientOnScreen(const std::string& home, const XvfbServer& xserver, ClientProgram::Options options = {});

    ClientProgram& program() { return m_program; }
    const std::vector<std::string>& otherWindows() const { return m_otherWindows; }

    // Its window once on screen; none when it did not come, or the client ended first.
    std::optional<unsigned long> waitForWindow();
    // Closes its window as a window manager does; its exit status once it has ended by itself.
    std::optional<int> close(unsigned long window);
    // Whether it still runs or how it ended, the other windows it showed and its error output:
    // what a test that fails tells.
    std::string report();
    // Waits until its error output holds the text; false when it did not come, or the client
    // ended first.
    bool waitForErrorOutput(const std::string& text);

private:
    // Its window, unless it is the one already known; keeps the names of all others.
    std::optional<unsigned long> look(unsigned long known);

    XDisplay m_display;
    ClientProgram m_program;
    std::vector<std::string> m_otherWindows;
};

}  // namespace vantorel::testing
