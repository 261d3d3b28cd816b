/*
 * Fixture plumbing for the loader tests. The constructor unsets every loader variable and clears
 * the loader's globals before a test. The destructor releases the module and clears the globals
 * again. The helpers load one path, or pick the "Loading module at" lines out of the recorded
 * messages.
 */
#include "LoaderTest.h"

namespace {

const char* const LOADER_VARIABLES[] = {
    "VOKT_LIBRARY",
    "VOKT_STANDIN_BACKEND",
    "VOKT_STANDIN_MANUFACTURER",
    "VOKT_STANDIN_LIBRARY_VERSION",
    "VOKT_STANDIN_FUNCTION_LIST_VERSION",
    "VOKT_STANDIN_DEVICE_FUNCTIONS",
    "VOKT_STANDIN_FAIL",
};

void clearLoaderState()
{
    g_ptr = nullptr;
    gs_voktFunctions = {};
}

}  // namespace

LoaderTest::LoaderTest()
{
    for (const char* name : LOADER_VARIABLES)
        environment.unset(name);
    clearLoaderState();
}

LoaderTest::~LoaderTest()
{
    releaseLib(module);
    clearLoaderState();
}

std::string LoaderTest::standinPath()
{
    return VOKT_STANDIN_PATH;
}

int LoaderTest::load(const std::string& path)
{
    // Reset first so the test sees only what this call stores.
    functionList = nullptr;
    return iLoadLib(&module, &functionList, path.c_str());
}

std::vector<std::string> LoaderTest::loadingMessages() const
{
    std::vector<std::string> messages;
    for (const std::string& text : log.texts(wxLOG_Message))
        if (text.rfind("Loading module at ", 0) == 0)
            messages.push_back(text);
    return messages;
}
