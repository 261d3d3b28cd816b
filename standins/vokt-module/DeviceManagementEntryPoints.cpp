// The maker's fifteen device-management entry points, as stubs. Each exported name is an
// indirect function whose resolver consults VOKT_STANDIN_DEVICE_FUNCTIONS when the name is
// looked up: a name switched off resolves to null, which a dlsym caller sees as missing.
#include "StandinSettings.h"

#include <cstdint>

#define STANDIN_EXPORT __attribute__((visibility("default")))

// Each name gets a stub of its own (kept apart from identical-code folding) so that a caller
// can tell the entry points apart by address. Clang folds no identical functions by itself.
#if defined(__clang__)
#define STANDIN_NOT_FOLDED __attribute__((noinline))
#else
#define STANDIN_NOT_FOLDED __attribute__((noipa))
#endif
#define DEVICE_ENTRY_POINT(returnType, name, result)                                                                   \
    namespace {                                                                                                        \
    using name##Pointer = returnType (*)();                                                                            \
    STANDIN_NOT_FOLDED returnType name##Stub()                                                                         \
    {                                                                                                                  \
        return result;                                                                                                 \
    }                                                                                                                  \
    }                                                                                                                  \
    extern "C" name##Pointer resolve_##name()                                                                          \
    {                                                                                                                  \
        return standin::exportsDeviceFunction(#name) ? &name##Stub : nullptr;                                          \
    }                                                                                                                  \
    extern "C" STANDIN_EXPORT returnType name() __attribute__((ifunc("resolve_" #name)));

DEVICE_ENTRY_POINT(std::uint32_t, u32GetTokenConfig, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32SetMaxLoginFailCnt, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32SetSessionTimeout, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32SetPasswordLengths, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32SetBitOptions, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32FactoryReset, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32BackupStorage, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(std::uint32_t, u32RestoreStorage, CKR_FUNCTION_NOT_SUPPORTED)
DEVICE_ENTRY_POINT(bool, bReadLogEntries, false)
DEVICE_ENTRY_POINT(void*, pOpenPort, nullptr)
DEVICE_ENTRY_POINT(void, vClosePort, void())
DEVICE_ENTRY_POINT(bool, bWrite, false)
DEVICE_ENTRY_POINT(bool, bRead, false)
DEVICE_ENTRY_POINT(void*, pListDevices, nullptr)
DEVICE_ENTRY_POINT(void, vFreeDeviceList, void())
