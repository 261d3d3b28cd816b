/*
 * Creates the client's main window for tests, and closes it while waiting for the toolkit to
 * destroy it.
 */
#include "ClientWindow.h"

#include "EventPump.h"

#include <gtest/gtest.h>

namespace vantorel::testing {

CMainWindow* NewClientWindow()
{
    // A width of -1 leaves it to the toolkit; the height is 500.
    return new CMainWindow(nullptr, ID_CMAINWINDOW, "Vantorel Vaduru", wxDefaultPosition, wxSize(-1, 500),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

void CloseClientWindow(wxWeakRef<CMainWindow>& window)
{
    if (window) {
        // Close(true) cannot be vetoed; the weak reference turns null once the toolkit has
        // destroyed the window.
        window->Close(true);
        EXPECT_TRUE(PumpUntil([&window] { return !window; }));
    }
}

}  // namespace vantorel::testing
