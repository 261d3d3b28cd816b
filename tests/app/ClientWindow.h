#pragma once

#include "mainwindow.h"

#include <wx/weakref.h>

namespace vantorel::testing {

// The client's window as the application makes it (caption, size and style), not yet shown.
// The toolkit owns it: a test holds it by wxWeakRef and ends it with CloseClientWindow.
CMainWindow* NewClientWindow();

// Closes the window, when it is still there, and expects the toolkit to destroy it.
void CloseClientWindow(wxWeakRef<CMainWindow>& window);

}  // namespace vantorel::testing
