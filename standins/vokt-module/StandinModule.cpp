// The PKCS#11 face of the stand-in: SoftHSM2's function list with a few calls wrapped so the
// module looks like the maker's and shows only initialised tokens (SoftHSM always adds one
// empty slot, which a client would count as a second device).
#include "StandinSettings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#define STANDIN_EXPORT __attribute__((visibility("default")))

namespace {

constexpr CK_RV INJECTED_FAILURE = CKR_FUNCTION_FAILED;

std::mutex s_listMutex;
CK_FUNCTION_LIST* s_backend = nullptr;
CK_FUNCTION_LIST s_presentedList = {};
bool s_presentedListBuilt = false;

// The backend stays loaded for the rest of the process, as a PKCS#11 module normally does.
CK_FUNCTION_LIST* loadBackend()
{
    void* module = dlopen(standin::backendPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return nullptr;
    const auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(module, "C_GetFunctionList"));
    CK_FUNCTION_LIST* functions = nullptr;
    if (getFunctionList == nullptr || getFunctionList(&functions) != CKR_OK || functions == nullptr) {
        dlclose(module);
        return nullptr;
    }
    return functions;
}

CK_RV initialize(void* initArgs)
{
    if (standin::shouldFail("C_Initialize"))
        return INJECTED_FAILURE;
    return s_backend->C_Initialize(initArgs);
}

void setBlankPadded(unsigned char (&field)[32], const std::string& text)
{
    std::memset(field, ' ', sizeof(field));
    std::memcpy(field, text.data(), std::min(text.size(), sizeof(field)));
}

CK_RV getInfo(CK_INFO* info)
{
    if (standin::shouldFail("C_GetInfo"))
        return INJECTED_FAILURE;
    const CK_RV rv = s_backend->C_GetInfo(info);
    if (rv != CKR_OK)
        return rv;
    setBlankPadded(info->manufacturerID, standin::manufacturer());
    info->libraryVersion = standin::libraryVersion();
    return CKR_OK;
}

// Lets a test fail signing inside a caller that has its own copy of the function list (the
// OpenSSL PKCS#11 engine), after the key was found and the operation started.
CK_RV sign(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG dataLength, CK_BYTE* signature, CK_ULONG* signatureLength)
{
    if (standin::shouldFail("C_Sign"))
        return CKR_DEVICE_ERROR;
    return s_backend->C_Sign(session, data, dataLength, signature, signatureLength);
}

CK_RV backendSlots(CK_BBOOL tokenPresent, std::vector<CK_SLOT_ID>& slots)
{
    CK_RV rv = CKR_BUFFER_TOO_SMALL;
    while (rv == CKR_BUFFER_TOO_SMALL) {
        CK_ULONG count = 0;
        rv = s_backend->C_GetSlotList(tokenPresent, nullptr, &count);
        if (rv != CKR_OK)
            return rv;
        slots.resize(count);
        rv = s_backend->C_GetSlotList(tokenPresent, slots.data(), &count);
        slots.resize(std::min<CK_ULONG>(count, slots.size()));
    }
    return rv;
}

bool hasInitialisedToken(CK_SLOT_ID slot)
{
    CK_TOKEN_INFO token = {};
    return s_backend->C_GetTokenInfo(slot, &token) == CKR_OK && (token.flags & CKF_TOKEN_INITIALIZED) != 0;
}

CK_RV getSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID* slotList, CK_ULONG* count)
{
    if (count == nullptr)
        return CKR_ARGUMENTS_BAD;
    std::vector<CK_SLOT_ID> slots;
    const CK_RV rv = backendSlots(tokenPresent, slots);
    if (rv != CKR_OK)
        return rv;
    slots.erase(std::remove_if(slots.begin(), slots.end(), [](CK_SLOT_ID slot) { return !hasInitialisedToken(slot); }),
                slots.end());
    if (slotList == nullptr) {
        *count = slots.size();
        return CKR_OK;
    }
    if (*count < slots.size()) {
        *count = slots.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    std::copy(slots.begin(), slots.end(), slotList);
    *count = slots.size();
    return CKR_OK;
}

}  // namespace

extern "C" STANDIN_EXPORT CK_RV C_GetFunctionList(CK_FUNCTION_LIST** functionList)
{
    if (functionList == nullptr)
        return CKR_ARGUMENTS_BAD;
    if (standin::shouldFail("C_GetFunctionList"))
        return INJECTED_FAILURE;

    std::lock_guard<std::mutex> lock(s_listMutex);
    if (!s_presentedListBuilt) {
        s_backend = loadBackend();
        if (s_backend == nullptr)
            return CKR_GENERAL_ERROR;
        s_presentedList = *s_backend;
        s_presentedList.C_GetFunctionList = C_GetFunctionList;
        s_presentedList.C_Initialize = initialize;
        s_presentedList.C_GetInfo = getInfo;
        s_presentedList.C_GetSlotList = getSlotList;
        s_presentedList.C_Sign = sign;
        s_presentedListBuilt = true;
    }
    s_presentedList.version = standin::functionListVersion();
    *functionList = &s_presentedList;
    return CKR_OK;
}
