#pragma once

#include <p11-kit/pkcs11.h>

#include <vector>

// The CKA_KEY_TYPE bytes as a key type: one CK_ULONG for exactly sizeof(CK_ULONG) bytes,
// otherwise the first byte. False when there are no bytes.
bool bKeyTypeValue(const std::vector<unsigned char>& bytes, CK_KEY_TYPE& keyType);
