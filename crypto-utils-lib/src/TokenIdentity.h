#pragma once

#include <p11-kit/pkcs11.h>

#include <string>

// The identity of one token as C_GetTokenInfo reports it: each text up to its first zero byte,
// trailing blanks removed.
struct TokenIdentity {
    std::string label;
    std::string manufacturer;
    std::string model;
    std::string serial;
};

TokenIdentity tokenIdentityOf(const CK_TOKEN_INFO& info);

// Reads the identity of the token in slot through g_ptr. Initialises the library when nobody
// has, and then finalises it again before returning; a library that the caller or the engine
// initialised stays as it is. Returns the library's value.
CK_RV rvReadTokenIdentity(unsigned long slot, TokenIdentity& identity);
