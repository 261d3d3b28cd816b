#pragma once

#include <fido.h>

#include <array>
#include <cstdint>

namespace webauthn {

constexpr std::uint8_t RECORD_VERSION = 1;

// SHA-256 of the client data text's bytes, without its NUL.
std::array<unsigned char, 32> clientDataHash(const char* clientData);

// A record's three-valued option. libfido2 sends any value but "omit" as "true" exactly when
// it is FIDO_OPT_TRUE; values outside the enum take the same meaning here.
fido_opt_t optionOf(int value);

}  // namespace webauthn
