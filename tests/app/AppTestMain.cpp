// The application's tests run in one process with the real toolkit on a private X server,
// a private HOME and the application object of the client.
#include "LogToErrorOutput.h"
#include "TemporaryDirectory.h"
#include "XvfbServer.h"

#include "vantorelsignerapp.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const vantorel::testing::TemporaryDirectory home("vantorel-app-tests");
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::setenv("VOKT_LIBRARY", VOKT_STANDIN_PATH, 1);
    int result = 1;
    {
        vantorel::testing::XvfbServer xserver;
        ::setenv("DISPLAY", xserver.display().c_str(), 1);
        // The test program's own arguments must not reach the window as a launch URL.
        int appArgc = 1;
        char* appArgv[] = {argv[0], nullptr};
        wxSetAssertHandler(nullptr);
        if (!wxEntryStart(appArgc, appArgv)) {
            return 1;
        }
        wxTheApp->SetAppName(APP_NAME);
        wxLog::SetLogLevel(wxLOG_Info);
        // Toolkit records go to stderr, never to a log dialog that would wait for a person, and
        // escaped as the client escapes them: they carry texts from links and servers.
        std::unique_ptr<wxLog> previousTarget(wxLog::SetActiveTarget(std::make_unique<LogToErrorOutput>().release()));
        {
            wxGUIEventLoop loop;
            wxEventLoopActivator activate(&loop);
            result = RUN_ALL_TESTS();
        }
        wxEntryCleanup();
    }
    return result;
}
