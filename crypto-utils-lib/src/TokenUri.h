#pragma once

#include "TokenIdentity.h"

#include <cstddef>
#include <string>

// RFC 7512 percent-encoding: letters, digits and "-", "." "_" "~" stand as they are, every
// other byte becomes "%" and two uppercase hexadecimal digits.
std::string percentEncode(const unsigned char* bytes, std::size_t length);

// RFC 7512 URI of the object of this id and type ("cert", "private") on whichever token has it:
// "pkcs11:id=...;type=...".
std::string idObjectUri(const unsigned char* id, std::size_t idLength, const char* type);

// RFC 7512 URI of the object of this id and type on exactly this token:
// "pkcs11:id=...;type=..." followed by the token's label, manufacturer, model and serial number,
// so that with several tokens present the engine can only find this token's object.
std::string tokenObjectUri(const TokenIdentity& token, const unsigned char* id, std::size_t idLength, const char* type);
