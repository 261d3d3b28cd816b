/*
 * Puts a wrapping PKCS#11 function list in place of the one in g_ptr, so tests can fail chosen
 * calls, change reported lengths and see login PINs. The constructor fills every entry of its own
 * list with a generated forwarder and swaps g_ptr to it; the destructor swaps back. Each forwarder
 * counts the call by name and returns an injected result if a registered fault matches; otherwise
 * it calls the real function and then applies length overrides. Call counts, faults and recorded
 * PINs share one mutex, and only one instance may exist at a time because the forwarders find it
 * through a single static pointer.
 */
#include "FaultInjectingFunctionList.h"

#include "vokt.h"

#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace vantorel::testing {
namespace {

// The instance that the stateless forwarders reach through active(); set in the constructor and
// cleared in the destructor.
FaultInjectingFunctionList* s_active = nullptr;

// clang-format off
// The list keeps its hand-made rows: the formatter would stair-step them.
#define VANTOREL_PKCS11_FUNCTIONS(X)                                                                                  \
    X(C_Initialize) X(C_Finalize) X(C_GetInfo) X(C_GetFunctionList) X(C_GetSlotList) X(C_GetSlotInfo)                \
    X(C_GetTokenInfo) X(C_GetMechanismList) X(C_GetMechanismInfo) X(C_InitToken) X(C_InitPIN) X(C_SetPIN)            \
    X(C_OpenSession) X(C_CloseSession) X(C_CloseAllSessions) X(C_GetSessionInfo) X(C_GetOperationState)             \
    X(C_SetOperationState) X(C_Login) X(C_Logout) X(C_CreateObject) X(C_CopyObject) X(C_DestroyObject)              \
    X(C_GetObjectSize) X(C_GetAttributeValue) X(C_SetAttributeValue) X(C_FindObjectsInit) X(C_FindObjects)          \
    X(C_FindObjectsFinal) X(C_EncryptInit) X(C_Encrypt) X(C_EncryptUpdate) X(C_EncryptFinal) X(C_DecryptInit)       \
    X(C_Decrypt) X(C_DecryptUpdate) X(C_DecryptFinal) X(C_DigestInit) X(C_Digest) X(C_DigestUpdate) X(C_DigestKey)  \
    X(C_DigestFinal) X(C_SignInit) X(C_Sign) X(C_SignUpdate) X(C_SignFinal) X(C_SignRecoverInit) X(C_SignRecover)   \
    X(C_VerifyInit) X(C_Verify) X(C_VerifyUpdate) X(C_VerifyFinal) X(C_VerifyRecoverInit) X(C_VerifyRecover)        \
    X(C_DigestEncryptUpdate) X(C_DecryptDigestUpdate) X(C_SignEncryptUpdate) X(C_DecryptVerifyUpdate)               \
    X(C_GenerateKey) X(C_GenerateKeyPair) X(C_WrapKey) X(C_UnwrapKey) X(C_DeriveKey) X(C_SeedRandom)                \
    X(C_GenerateRandom) X(C_GetFunctionStatus) X(C_CancelFunction) X(C_WaitForSlotEvent)
// clang-format on

#define VANTOREL_FUNCTION_NAME(name) constexpr const char* k##name = #name;
// Defines one string constant per function, e.g. kC_Sign holding "C_Sign"; their addresses serve
// as template arguments below, which binds each forwarder to its name at compile time.
VANTOREL_PKCS11_FUNCTIONS(VANTOREL_FUNCTION_NAME)
#undef VANTOREL_FUNCTION_NAME

using AttributeCallArguments = std::tuple<CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE*, CK_ULONG>;
using LoginCallArguments = std::tuple<CK_SESSION_HANDLE, CK_USER_TYPE, CK_UTF8CHAR*, CK_ULONG>;

// Applies the injected output and attribute lengths once the real call has returned.
template <typename... Args>
CK_RV afterRealCall(FaultInjectingFunctionList& self, const char* function, CK_RV result, Args... args)
{
    std::tuple<Args...> arguments(args...);
    using Last = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;
    // Only functions whose last parameter is CK_ULONG*, such as C_Sign with its signature length,
    // can get an output-length override.
    if constexpr (std::is_same_v<Last, CK_ULONG*>) {
        result = self.adjustOutputLength(function, result, std::get<sizeof...(Args) - 1>(arguments));
    }
    // C_GetAttributeValue and C_SetAttributeValue share this signature; adjustAttributeLengths
    // itself ignores every name but C_GetAttributeValue.
    if constexpr (std::is_same_v<std::tuple<Args...>, AttributeCallArguments>) {
        self.adjustAttributeLengths(function, std::get<2>(arguments), std::get<3>(arguments));
    }
    return result;
}

template <typename Function>
struct Forwarder;

template <typename... Args>
struct Forwarder<CK_RV (*)(Args...)> {
    // Each instantiation is a separate plain function whose member pointer and name are template
    // arguments, so it fits a CK_FUNCTION_LIST slot without any captured state.
    template <CK_RV (*CK_FUNCTION_LIST::*Member)(Args...), const char* const* Name>
    static CK_RV call(Args... args)
    {
        FaultInjectingFunctionList& self = FaultInjectingFunctionList::active();
        // Matches C_Login's parameters; the PIN is recorded before the fault check, so it is kept
        // even when the call is then failed.
        if constexpr (std::is_same_v<std::tuple<Args...>, LoginCallArguments>) {
            const LoginCallArguments arguments(args...);
            self.recordLoginPin(std::get<2>(arguments), std::get<3>(arguments));
        }
        CK_RV injected = CKR_OK;
        // An intercepted call never reaches the real library and skips the length overrides as
        // well.
        if (self.countAndIntercept(*Name, injected)) {
            return injected;
        }
        const CK_RV result = (self.realList()->*Member)(args...);
        // The count was already raised, so afterRealCall sees this call's own number.
        return afterRealCall(self, *Name, result, args...);
    }
};

}  // namespace

FaultInjectingFunctionList::FaultInjectingFunctionList() : m_real(g_ptr), m_list{}
{
    // The real list must already be loaded; the wrapper copies its version and forwards every call
    // to it.
    if (m_real == nullptr) {
        throw std::logic_error("FaultInjectingFunctionList needs a loaded token library (g_ptr is null)");
    }
    if (s_active != nullptr) {
        throw std::logic_error("Only one FaultInjectingFunctionList may be active at a time");
    }
    m_list.version = m_real->version;
#define VANTOREL_FORWARD(name)                                                                                         \
    m_list.name = &Forwarder<decltype(CK_FUNCTION_LIST::name)>::call<&CK_FUNCTION_LIST::name, &k##name>;
    VANTOREL_PKCS11_FUNCTIONS(VANTOREL_FORWARD)
#undef VANTOREL_FORWARD
    s_active = this;
    // From here on, every call through g_ptr passes the forwarders, and m_list is a member, so
    // this instance must outlive that use.
    g_ptr = &m_list;
}

FaultInjectingFunctionList::~FaultInjectingFunctionList()
{
    // Puts back the list saved at construction and allows a new instance to be made.
    g_ptr = m_real;
    s_active = nullptr;
}

void FaultInjectingFunctionList::failCall(const std::string& function, CK_RV result, unsigned onCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The stored target is an absolute call number: with 3 calls so far, onCall 1 fails the 4th
    // call. failEveryCall stores 0, which countAndIntercept reads as every call.
    m_results.push_back({function, result, callsLocked(function) + onCall});
}

void FaultInjectingFunctionList::failEveryCall(const std::string& function, CK_RV result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.push_back({function, result, 0});
}

void FaultInjectingFunctionList::overrideOutputLength(const std::string& function, CK_ULONG length, CK_RV result,
                                                      unsigned onCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses the same numbering as failCall; the override is applied after the real call returns,
    // and the given result replaces the real one.
    m_outputLengths.push_back({function, length, result, callsLocked(function) + onCall});
}

void FaultInjectingFunctionList::overrideAttributeLength(CK_ATTRIBUTE_TYPE type, CK_ULONG length, unsigned onCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted against C_GetAttributeValue, the only function these overrides affect.
    m_attributeLengths.push_back({type, length, callsLocked(kC_GetAttributeValue) + onCall});
}

unsigned FaultInjectingFunctionList::calls(const std::string& function) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return callsLocked(function);
}

// The caller must hold m_mutex; a name never seen counts as 0 calls.
unsigned FaultInjectingFunctionList::callsLocked(const std::string& function) const
{
    const auto found = m_calls.find(function);
    return found == m_calls.end() ? 0 : found->second;
}

std::vector<FaultInjectingFunctionList::LoginPin> FaultInjectingFunctionList::loginPins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginPins;
}

void FaultInjectingFunctionList::recordLoginPin(const CK_UTF8CHAR* bytes, CK_ULONG length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginPins.push_back({bytes, length});
}

CK_FUNCTION_LIST* FaultInjectingFunctionList::realList() const
{
    return m_real;
}

FaultInjectingFunctionList& FaultInjectingFunctionList::active()
{
    if (s_active == nullptr) {
        throw std::logic_error("No FaultInjectingFunctionList is active");
    }
    return *s_active;
}

bool FaultInjectingFunctionList::countAndIntercept(const char* function, CK_RV& injected)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Numbering starts at 1: the first call of a name makes its count 1.
    const unsigned callNumber = ++m_calls[function];
    // Faults are checked in registration order and the first match wins, whether it targets this
    // call or every call.
    for (const InjectedResult& fault : m_results) {
        if (fault.function == function && (fault.callNumber == 0 || fault.callNumber == callNumber)) {
            injected = fault.result;
            return true;
        }
    }
    return false;
}

CK_RV FaultInjectingFunctionList::adjustOutputLength(const char* function, CK_RV result, CK_ULONG* length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No increment here, because countAndIntercept has already counted this call.
    const unsigned callNumber = callsLocked(function);
    for (const OutputLengthOverride& fault : m_outputLengths) {
        // A null length pointer leaves the real result untouched even when an override matches.
        if (fault.function == function && fault.callNumber == callNumber && length != nullptr) {
            *length = fault.length;
            return fault.result;
        }
    }
    return result;
}

void FaultInjectingFunctionList::adjustAttributeLengths(const char* function, CK_ATTRIBUTE* attributes, CK_ULONG count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked by name because C_SetAttributeValue arrives here with the same argument types.
    if (std::string(function) != kC_GetAttributeValue || attributes == nullptr) {
        return;
    }
    const unsigned callNumber = callsLocked(function);
    for (const AttributeLengthOverride& fault : m_attributeLengths) {
        if (fault.callNumber != callNumber) {
            continue;
        }
        // Every attribute of the override's type gets the length; e.g. an override of 0 for one
        // type on call 2 sets ulValueLen to 0 for those entries only on the second
        // C_GetAttributeValue.
        for (CK_ULONG index = 0; index < count; ++index) {
            if (attributes[index].type == fault.type) {
                attributes[index].ulValueLen = fault.length;
            }
        }
    }
}

}  // namespace vantorel::testing
