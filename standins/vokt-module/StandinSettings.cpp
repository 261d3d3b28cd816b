#include "StandinSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

const char DEFAULT_BACKEND[] = "/usr/lib/softhsm/libsofthsm2.so";
const char MAKERS_MANUFACTURER[] = "corvalinMarvex";
constexpr CK_VERSION MAKERS_LIBRARY_VERSION = {1, 6};
constexpr CK_VERSION DEFAULT_FUNCTION_LIST_VERSION = {2, 40};
const char OMIT_PREFIX[] = "omit:";

const char* setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// "major.minor"; anything else keeps the default so a typo cannot pass as a version.
CK_VERSION versionSetting(const char* name, CK_VERSION fallback)
{
    const char* value = setting(name);
    unsigned major = 0;
    unsigned minor = 0;
    char rest = 0;
    // The trailing %c catches extra text: "2.40" scans two fields and is taken, "2.40x" scans
    // three and falls back; values above 255 would not fit a CK_BYTE.
    if (value == nullptr || std::sscanf(value, "%u.%u%c", &major, &minor, &rest) != 2 || major > 255 || minor > 255)
        return fallback;
    return CK_VERSION{static_cast<CK_BYTE>(major), static_cast<CK_BYTE>(minor)};
}

}  // namespace

std::string backendPath()
{
    const char* value = setting("VOKT_STANDIN_BACKEND");
    return value != nullptr ? value : DEFAULT_BACKEND;
}

std::string manufacturer()
{
    const char* value = setting("VOKT_STANDIN_MANUFACTURER");
    return value != nullptr ? value : MAKERS_MANUFACTURER;
}

CK_VERSION libraryVersion()
{
    return versionSetting("VOKT_STANDIN_LIBRARY_VERSION", MAKERS_LIBRARY_VERSION);
}

CK_VERSION functionListVersion()
{
    return versionSetting("VOKT_STANDIN_FUNCTION_LIST_VERSION", DEFAULT_FUNCTION_LIST_VERSION);
}

bool shouldFail(const char* functionName)
{
    const char* value = setting("VOKT_STANDIN_FAIL");
    // Only an exact name match fails a call, so one function at a time can be made to fail.
    return value != nullptr && std::strcmp(value, functionName) == 0;
}

// Runs inside the symbol resolvers of the device-management entry points: C library calls only.
bool exportsDeviceFunction(const char* name)
{
    const char* value = setting("VOKT_STANDIN_DEVICE_FUNCTIONS");
    // An unset or empty variable, "all" and any unrecognised value all export every entry point.
    if (value == nullptr || std::strcmp(value, "all") == 0)
        return true;
    if (std::strcmp(value, "none") == 0)
        return false;
    const std::size_t prefixLength = sizeof(OMIT_PREFIX) - 1;
    if (std::strncmp(value, OMIT_PREFIX, prefixLength) == 0)
        return std::strcmp(value + prefixLength, name) != 0;
    return true;
}

}  // namespace standin
