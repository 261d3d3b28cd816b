#pragma once

#include <p11-kit/pkcs11.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vantorel::testing {

// Stands between the code under test and the token library. While it lives, g_ptr points at its
// own function list, which counts every call and forwards it to the list that g_ptr held before
// (SoftHSM behind the stand-in module), except where a test injected a fault. The destructor
// puts the real list back. One may be active at a time.
//
// Call numbers given to the fault operations count the calls of that function made after the
// fault was set up: 1 is the next call.
class FaultInjectingFunctionList {
public:
    FaultInjectingFunctionList();
    ~FaultInjectingFunctionList();
    FaultInjectingFunctionList(const FaultInjectingFunctionList&) = delete;
    FaultInjectingFunctionList& operator=(const FaultInjectingFunctionList&) = delete;

    // That call of `function` (for example "C_FindObjectsInit") returns `result` without
    // reaching the token.
    void failCall(const std::string& function, CK_RV result, unsigned onCall = 1);
    // Every later call of `function` returns `result` without reaching the token.
    void failEveryCall(const std::string& function, CK_RV result);

    // That call of a function whose last argument is an output length (C_Sign, C_SignFinal,
    // C_Encrypt, C_Decrypt, C_FindObjects, ...) reaches the token, then reports `length` there
    // and returns `result`: wrong signature lengths, short MACs, CKR_BUFFER_TOO_SMALL.
    void overrideOutputLength(const std::string& function, CK_ULONG length, CK_RV result = CKR_OK, unsigned onCall = 1);

    // That call of C_GetAttributeValue reaches the token, then every attribute of `type` in the
    // template reports `length` (CK_UNAVAILABLE_INFORMATION, or shorter than the value).
    void overrideAttributeLength(CK_ATTRIBUTE_TYPE type, CK_ULONG length, unsigned onCall);

    // Number of calls of `function` since this object was made.
    unsigned calls(const std::string& function) const;

    // Where each C_Login found its PIN (only the address and length are kept): a test can see
    // that the caller's own bytes arrived, not a copy of them.
    struct LoginPin {
        const CK_UTF8CHAR* bytes;
        CK_ULONG length;
    };
    std::vector<LoginPin> loginPins() const;

    // The list that calls are forwarded to.
    CK_FUNCTION_LIST* realList() const;

    // Used by the forwarding entry points of the list.
    static FaultInjectingFunctionList& active();
    bool countAndIntercept(const char* function, CK_RV& injected);
    CK_RV adjustOutputLength(const char* function, CK_RV result, CK_ULONG* length);
    void adjustAttributeLengths(const char* function, CK_ATTRIBUTE* attributes, CK_ULONG count);
    void recordLoginPin(const CK_UTF8CHAR* bytes, CK_ULONG length);

private:
    struct InjectedResult {
        std::string function;
        CK_RV result;
        unsigned callNumber;  // 0: every call
    };
    struct OutputLengthOverride {
        std::string function;
        CK_ULONG length;
        CK_RV result;
        unsigned callNumber;
    };
    struct AttributeLengthOverride {
        CK_ATTRIBUTE_TYPE type;
        CK_ULONG length;
        unsigned callNumber;
    };

    unsigned callsLocked(const std::string& function) const;

    CK_FUNCTION_LIST* m_real;
    CK_FUNCTION_LIST m_list;
    mutable std::mutex m_mutex;
    std::map<std::string, unsigned> m_calls;
    std::vector<InjectedResult> m_results;
    std::vector<OutputLengthOverride> m_outputLengths;
    std::vector<AttributeLengthOverride> m_attributeLengths;
    std::vector<LoginPin> m_loginPins;
};

}  // namespace vantorel::testing
