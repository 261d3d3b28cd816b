/*
 * Wipes byte vectors before their contents are dropped. cutBytes cleanses the tail past length and
 * then shrinks the vector; wipeBytes cuts it to zero.
 */
#include "SecretBytes.h"

#include <openssl/crypto.h>

void wipeBytes(std::vector<unsigned char>& bytes) noexcept
{
    cutBytes(bytes, 0);
}

void cutBytes(std::vector<unsigned char>& bytes, std::size_t length) noexcept
{
    // A length at or past the size changes nothing, so the vector never grows.
    if (length >= bytes.size()) {
        return;
    }
    OPENSSL_cleanse(bytes.data() + length, bytes.size() - length);
    bytes.resize(length);
}
