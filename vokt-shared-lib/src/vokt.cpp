#include "vokt.h"

#include "ResourcesDirectory.h"
#include "TrustedLocation.h"

#include <wx/log.h>
#include <wx/string.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

CK_FUNCTION_LIST* g_ptr = nullptr;
void* gs_p11Library = nullptr;
VoktFunctions gs_voktFunctions = {};

namespace {

const char LIBRARY_FILE_NAME[] = "libvokt.so";
const char MAKER_MANUFACTURER[] = "corvalinMarvex";
constexpr std::size_t MAKER_MANUFACTURER_LENGTH = sizeof(MAKER_MANUFACTURER) - 1;
constexpr CK_BYTE OLDEST_SUPPORTED_MINOR = 40;
constexpr CK_RV LIBRARY_TOO_OLD = CKR_VENDOR_DEFINED;

struct EntryPointName {
    const char* name;
    VoktEntryPoint VoktFunctions::*member;
};

// The order in which the entry points are looked up; it differs from the slot order.
const EntryPointName ENTRY_POINT_LOOKUP_ORDER[VOKT_ENTRY_POINT_COUNT] = {
    {"u32GetTokenConfig", &VoktFunctions::u32GetTokenConfig},
    {"u32SetMaxLoginFailCnt", &VoktFunctions::u32SetMaxLoginFailCnt},
    {"u32SetSessionTimeout", &VoktFunctions::u32SetSessionTimeout},
    {"u32SetPasswordLengths", &VoktFunctions::u32SetPasswordLengths},
    {"u32SetBitOptions", &VoktFunctions::u32SetBitOptions},
    {"bReadLogEntries", &VoktFunctions::bReadLogEntries},
    {"u32FactoryReset", &VoktFunctions::u32FactoryReset},
    {"u32BackupStorage", &VoktFunctions::u32BackupStorage},
    {"u32RestoreStorage", &VoktFunctions::u32RestoreStorage},
    {"pOpenPort", &VoktFunctions::pOpenPort},
    {"vClosePort", &VoktFunctions::vClosePort},
    {"bWrite", &VoktFunctions::bWrite},
    {"bRead", &VoktFunctions::bRead},
    {"pListDevices", &VoktFunctions::pListDevices},
    {"vFreeDeviceList", &VoktFunctions::vFreeDeviceList},
};

struct ModuleCloser {
    void operator()(void* module) const { releaseLib(module); }
};
using ModuleHandle = std::unique_ptr<void, ModuleCloser>;

// dlopen searches the library path for a name without a slash; the configured path names a
// file, so a bare file name means the file in the current directory.
std::string fileSystemPath(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

// dlopen opens the file behind the descriptor, not a path that could name another file by now.
std::string descriptorPath(const vokt::FileDescriptor& descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor.get());
}

// An empty path loads nothing.
ModuleHandle openModule(const std::string& path)
{
    if (path.empty())
        return ModuleHandle();
    return ModuleHandle(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL));
}

// The manufacturer field is 32 blank-padded bytes with no terminator: only those bytes count.
wxString manufacturerText(const CK_INFO& info)
{
    const char* field = reinterpret_cast<const char*>(info.manufacturerID);
    const wxString text = wxString::FromUTF8(field, sizeof(info.manufacturerID));
    return text.empty() ? wxString::From8BitData(field, sizeof(info.manufacturerID)) : text;
}

bool isMakersLibrary(const CK_INFO& info)
{
    static_assert(MAKER_MANUFACTURER_LENGTH <= sizeof(info.manufacturerID));
    return std::memcmp(info.manufacturerID, MAKER_MANUFACTURER, MAKER_MANUFACTURER_LENGTH) == 0;
}

bool isTooOld(const CK_VERSION& version)
{
    return version.major == 0 || (version.major == 1 && version.minor <= 5);
}

// Reads the library information of an initialised library; CKR_OK or the reason to reject it.
CK_RV checkLibraryInfo(CK_FUNCTION_LIST& functions, bool& makersLibrary)
{
    CK_INFO info = {};
    const CK_RV rv = functions.C_GetInfo(&info);
    if (rv != CKR_OK)
        return rv;
    makersLibrary = isMakersLibrary(info);
    if (!makersLibrary) {
        wxLogMessage("Library manufacturer: %s", manufacturerText(info));
        return CKR_OK;
    }
    if (isTooOld(info.libraryVersion)) {
        wxLogError("Vokt library version too old.");
        return LIBRARY_TOO_OLD;
    }
    return CKR_OK;
}

VoktFunctions lookUpEntryPoints(void* module)
{
    VoktFunctions functions = {};
    for (const EntryPointName& entry : ENTRY_POINT_LOOKUP_ORDER)
        functions.*entry.member = reinterpret_cast<VoktEntryPoint>(dlsym(module, entry.name));
    return functions;
}

// Slot number of the first missing entry point, or VOKT_ENTRY_POINT_COUNT when all are present.
std::size_t firstMissingSlot(const VoktFunctions& functions)
{
    std::size_t slot = 0;
    while (slot < VOKT_ENTRY_POINT_COUNT && functions.*VOKT_SLOTS[slot] != nullptr)
        ++slot;
    return slot;
}

// A relative path would name a file in whatever directory the client was started from and load
// it without the checks that the working-directory fallback makes. An empty one loads nothing.
bool isRelativePath(const std::string& path)
{
    return !path.empty() && path.front() != '/';
}

// The current directory is not a trusted place for code: it is only a fallback for a library
// that is missing, never for one that was found and refused.
bool fileIsMissing(const std::string& path)
{
    if (path.empty())
        return true;
    std::error_code error;
    return std::filesystem::status(fileSystemPath(path), error).type() == std::filesystem::file_type::not_found;
}

// The loading form: shownPath is the library's path for the log, loadPath what dlopen opens.
int loadModule(void** module, CK_FUNCTION_LIST** functionList, const std::string& shownPath,
               const std::string& loadPath)
{
    // Any failure leaves no entry points behind: they would point into an unloaded module.
    gs_voktFunctions = {};
    wxLogMessage("Loading module at %s", wxString::FromUTF8(shownPath.c_str()));

    ModuleHandle handle = openModule(loadPath);
    if (!handle)
        return VOKT_NOT_LOADABLE;

    const auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle.get(), "C_GetFunctionList"));
    if (getFunctionList == nullptr) {
        *functionList = nullptr;
        return VOKT_NOT_LOADABLE;
    }

    CK_FUNCTION_LIST* functions = nullptr;
    CK_RV rv = getFunctionList(&functions);
    if (rv != CKR_OK && functions == nullptr)
        wxLogError("C_GetFunctionList failed...error no = 0x%lx", rv);
    *functionList = functions;
    if (functions == nullptr)
        return VOKT_NOT_LOADABLE;

    if (functions->version.major != 2) {
        wxLogError("PKCS#11 version is not supported.");
        *functionList = nullptr;
        return VOKT_REJECTED;
    }
    if (functions->version.minor < OLDEST_SUPPORTED_MINOR)
        wxLogWarning("PKCS#11 version is old: %d", static_cast<int>(functions->version.minor));

    CK_C_INITIALIZE_ARGS initializeArgs = {};
    initializeArgs.flags = CKF_OS_LOCKING_OK;
    rv = functions->C_Initialize(&initializeArgs);
    if (rv != CKR_OK) {
        wxLogError("C_Initialize failed %lx", rv);
        *functionList = nullptr;
        return VOKT_REJECTED;
    }

    bool makersLibrary = false;
    rv = checkLibraryInfo(*functions, makersLibrary);
    functions->C_Finalize(nullptr);
    if (rv != CKR_OK) {
        wxLogError("Library load failed %lx", rv);
        *functionList = nullptr;
        return VOKT_REJECTED;
    }

    VoktFunctions entryPoints = lookUpEntryPoints(handle.get());
    if (makersLibrary) {
        const std::size_t missing = firstMissingSlot(entryPoints);
        if (missing != VOKT_ENTRY_POINT_COUNT) {
            wxLogError("Function not found: %d", static_cast<int>(missing));
            *functionList = nullptr;
            return VOKT_ENTRY_POINT_MISSING;
        }
        entryPoints.count = VOKT_ENTRY_POINT_COUNT;
    }
    gs_voktFunctions = entryPoints;
    *module = handle.release();
    return VOKT_LOADED;
}

// The fallback: the working directory's library, loaded only through the descriptor that was
// checked.
int loadFromWorkingDirectory(void** module)
{
    std::error_code error;
    const std::filesystem::path currentDirectory = std::filesystem::current_path(error);
    if (error)
        return VOKT_NOT_LOADABLE;
    const std::string fallbackPath = currentDirectory.string() + "/" + LIBRARY_FILE_NAME;
    // A shared working directory (a download folder, /tmp) may hold a library planted by
    // someone else: it would run inside the user's client. The file loaded is the file checked,
    // held open until the load is done.
    const vokt::TrustedFile library = vokt::openTrusted(currentDirectory.string(), LIBRARY_FILE_NAME);
    if (!library.reason.empty()) {
        wxLogWarning("Module at %s skipped: %s.", wxString::FromUTF8(fallbackPath.c_str()),
                     wxString::FromUTF8(library.reason.c_str()));
        return VOKT_NOT_LOADABLE;
    }
    return loadModule(module, &g_ptr, fallbackPath, library.descriptor ? descriptorPath(library.descriptor) : "");
}

}  // namespace

int iLoadLib(void** module, CK_FUNCTION_LIST** functionList, const char* path)
{
    const std::string libraryPath = path != nullptr ? path : "";
    return loadModule(module, functionList, libraryPath, libraryPath.empty() ? "" : fileSystemPath(libraryPath));
}

int iLoadLib(void** module)
{
    const char* configured = std::getenv("VOKT_LIBRARY");
    // Refused before any file is opened, it is taken like a missing library: the working
    // directory comes next, and its library gets the checks there.
    if (configured != nullptr && isRelativePath(configured)) {
        wxLogWarning("Module at %s skipped: VOKT_LIBRARY is not an absolute path.", wxString::FromUTF8(configured));
        return loadFromWorkingDirectory(module);
    }

    const std::string primaryPath =
        configured != nullptr ? configured : vokt::resourcesDirectory() + "/" + LIBRARY_FILE_NAME;
    const int result = iLoadLib(module, &g_ptr, primaryPath.c_str());
    if (result == VOKT_LOADED || !fileIsMissing(primaryPath))
        return result;
    return loadFromWorkingDirectory(module);
}

void releaseLib(void* module)
{
    if (module != nullptr)
        dlclose(module);
}
