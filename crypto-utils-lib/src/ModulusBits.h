#pragma once

#include <p11-kit/pkcs11.h>

// An RSA size given as int, for CKA_MODULUS_BITS. A negative size becomes 0, which the token
// refuses like any other size it cannot make.
inline CK_ULONG modulusBitsOf(int bits)
{
    return bits > 0 ? static_cast<CK_ULONG>(bits) : 0;
}
