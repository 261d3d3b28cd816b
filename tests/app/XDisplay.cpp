/*
 * Opens its own Xlib connection to the named display and, while the object lives, replaces the
 * process's X error handler with one that drops every error, putting the earlier handler back on
 * destruction. mappedWindows asks the server for the root window's direct children and keeps those
 * that are viewable, each with its WM_NAME. requestClose sends the same WM_DELETE_WINDOW client
 * message a window manager would. The earlier handler is kept in one file-level variable, so only
 * one instance at a time restores it correctly.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace vantorel::testing {

namespace {

// Windows come and go while they are looked at: an error about one that has gone is no
// reason to end the test program, which is Xlib's default.
int IgnoreError(Display*, XErrorEvent*)
{
    // Returning at all, rather than exiting, is what keeps the program running.
    return 0;
}

// The process's handler before, which the toolkit's own connection relies on.
XErrorHandler s_previousErrorHandler = nullptr;

std::string NameOf(Display* display, ::Window window)
{
    XTextProperty property{};
    std::string name;
    // A window without WM_NAME, or one that went meanwhile, makes this fail, and the name stays
    // empty.
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return name;
}

}  // namespace

XDisplay::XDisplay(const std::string& name) : m_display(XOpenDisplay(name.c_str()))
{
    if (m_display == nullptr) {
        throw std::runtime_error("cannot open X display " + name);
    }
    // A second live XDisplay would save IgnoreError here and lose the first handler.
    s_previousErrorHandler = XSetErrorHandler(IgnoreError);
}

XDisplay::~XDisplay()
{
    XCloseDisplay(m_display);
    XSetErrorHandler(s_previousErrorHandler);
}

std::vector<XDisplay::Window> XDisplay::mappedWindows()
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> mapped;
    // A failed query leaves children unset, so an empty list is returned with nothing to free.
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0) {
        return mapped;
    }
    for (unsigned int at = 0; at < count; ++at) {
        XWindowAttributes attributes{};
        // A child that vanished since the query fails here, its error swallowed by IgnoreError,
        // and is skipped.
        if (XGetWindowAttributes(m_display, children[at], &attributes) != 0 && attributes.map_state == IsViewable) {
            mapped.push_back({children[at], NameOf(m_display, children[at])});
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return mapped;
}

void XDisplay::requestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // With format 32 the payload is read as longs: the protocol atom first, then the timestamp.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    // XSync flushes the event and waits until the server has handled it.
    XSync(m_display, False);
}

}  // namespace vantorel::testing
