/*
 * Small helpers that turn record fields into libfido2 inputs: the client data hash and the
 * three-valued options.
 */
#include "RequestOptions.h"

#include <openssl/sha.h>

#include <cstring>

namespace webauthn {

std::array<unsigned char, 32> clientDataHash(const char* clientData)
{
    std::array<unsigned char, 32> hash{};
    // clientData must be a non-null, NUL-terminated string, because strlen stops at its first NUL.
    SHA256(reinterpret_cast<const unsigned char*>(clientData), std::strlen(clientData), hash.data());
    return hash;
}

fido_opt_t optionOf(int value)
{
    switch (value) {
    case 0:
        return FIDO_OPT_OMIT;
    case 2:
        return FIDO_OPT_TRUE;
    default:
        return FIDO_OPT_FALSE;
    }
}

}  // namespace webauthn
