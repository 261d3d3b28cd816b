#pragma once

#include <p11-kit/pkcs11.h>

#include <cstddef>
#include <cstdint>

// The maker's device-management entry points. Their argument lists are the maker's business:
// the client only looks them up and keeps them, it never calls them.
using VoktEntryPoint = void (*)();

constexpr std::size_t VOKT_ENTRY_POINT_COUNT = 15;

// The maker's device-management entry points, in slot order.
struct VoktFunctions {
    std::uint8_t count;  // VOKT_ENTRY_POINT_COUNT after a load of the maker's library, else 0
    VoktEntryPoint u32GetTokenConfig;
    VoktEntryPoint u32SetMaxLoginFailCnt;
    VoktEntryPoint u32SetSessionTimeout;
    VoktEntryPoint u32SetPasswordLengths;
    VoktEntryPoint u32SetBitOptions;
    VoktEntryPoint u32FactoryReset;
    VoktEntryPoint u32BackupStorage;
    VoktEntryPoint u32RestoreStorage;
    VoktEntryPoint bReadLogEntries;
    VoktEntryPoint pOpenPort;
    VoktEntryPoint vClosePort;
    VoktEntryPoint bWrite;
    VoktEntryPoint bRead;
    VoktEntryPoint pListDevices;
    VoktEntryPoint vFreeDeviceList;
};

// The entry points of VoktFunctions by slot number (the number that "Function not found: %d"
// reports).
inline constexpr VoktEntryPoint VoktFunctions::*VOKT_SLOTS[VOKT_ENTRY_POINT_COUNT] = {
    &VoktFunctions::u32GetTokenConfig,
    &VoktFunctions::u32SetMaxLoginFailCnt,
    &VoktFunctions::u32SetSessionTimeout,
    &VoktFunctions::u32SetPasswordLengths,
    &VoktFunctions::u32SetBitOptions,
    &VoktFunctions::u32FactoryReset,
    &VoktFunctions::u32BackupStorage,
    &VoktFunctions::u32RestoreStorage,
    &VoktFunctions::bReadLogEntries,
    &VoktFunctions::pOpenPort,
    &VoktFunctions::vClosePort,
    &VoktFunctions::bWrite,
    &VoktFunctions::bRead,
    &VoktFunctions::pListDevices,
    &VoktFunctions::vFreeDeviceList,
};

// Process-wide state of the token library: written once by the load at start-up, read afterwards.
extern CK_FUNCTION_LIST* g_ptr;
extern void* gs_p11Library;
extern VoktFunctions gs_voktFunctions;

// Results of both iLoadLib forms.
enum VoktLoadResult : int { VOKT_LOADED = 0, VOKT_NOT_LOADABLE = 1, VOKT_REJECTED = 2, VOKT_ENTRY_POINT_MISSING = 3 };

// Finds the token library (resources directory, or "VOKT_LIBRARY" when it holds an absolute
// path, or else the current directory), loads it and fills g_ptr; the module handle goes to
// *module.
int iLoadLib(void** module);

// Loads and checks the library at path (UTF-8); the function list goes to *functionList.
int iLoadLib(void** module, CK_FUNCTION_LIST** functionList, const char* path);

// Unloads a module handle returned by iLoadLib; a null handle is ignored.
void releaseLib(void* module);
