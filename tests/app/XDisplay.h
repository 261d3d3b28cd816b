#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace vantorel::testing {

// A connection to an X server, for what a window manager would see and do there: which
// top-level windows are on screen, and asking one of them to close. One at a time: while it
// lives, X errors of the process are ignored.
class XDisplay {
public:
    struct Window {
        unsigned long id = 0;
        std::string name;
    };

    explicit XDisplay(const std::string& name);
    ~XDisplay();

    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // The top-level windows mapped now (a window that goes meanwhile is left out).
    std::vector<Window> mappedWindows();
    // A real close, as a window manager sends it (WM_DELETE_WINDOW), with a round trip so that
    // it has reached the server when this returns.
    void requestClose(unsigned long window);

private:
    _XDisplay* m_display;
};

}  // namespace vantorel::testing
