#pragma once

#include "RecordingLog.h"
#include "ScopedEnvironment.h"
#include "SoftHsmToken.h"

#include <gtest/gtest.h>
#include <vokt.h>
#include <wx/init.h>

#include <string>
#include <vector>

// A fresh loader state per test: its own SoftHSM token, no knobs of the stand-in set, no
// "VOKT_LIBRARY", the loader's globals cleared and a log that records what the loader says.
class LoaderTest : public ::testing::Test {
protected:
    LoaderTest();
    ~LoaderTest() override;

    static std::string standinPath();
    // Loading form on a path, with a fresh list pointer.
    int load(const std::string& path);
    std::vector<std::string> loadingMessages() const;

    // The toolkit's base is set up as in the application (standard paths need an application
    // object); the recording log is declared after it so it is gone before the toolkit cleans up.
    wxInitializer toolkit;
    vantorel::testing::SoftHsmToken token;
    ScopedEnvironment environment;
    RecordingLog log;
    void* module = nullptr;
    CK_FUNCTION_LIST* functionList = nullptr;
};
