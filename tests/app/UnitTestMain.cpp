// The application's tests that need no display: the toolkit's base library alone, no X server,
// a private HOME and the client's application name.
#include "TemporaryDirectory.h"

#include "vantorelsignerapp.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const vantorel::testing::TemporaryDirectory home("vantorel-app-unit-tests");
    ::setenv("HOME", home.path().c_str(), 1);
    // The client's own application object would start the GUI; a console one serves here.
    wxApp::SetInitializerFunction(nullptr);
    const wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        return 1;
    }
    wxAppConsole::GetInstance()->SetAppName(APP_NAME);
    return RUN_ALL_TESTS();
}
