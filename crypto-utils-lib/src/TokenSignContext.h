#pragma once

#include <p11-kit/pkcs11.h>

class CCryptoUtils;

// What a token CSR is signed with: the private key on the token, the logged-in session to sign
// on, and the object whose log target receives the signing callbacks' records.
struct TokenSignContext {
    CK_OBJECT_HANDLE hKey = CK_INVALID_HANDLE;
    CK_SESSION_HANDLE hSession = 0;
    CCryptoUtils* owner = nullptr;
};
