#pragma once

#include <mbedtls/pk.h>

#include <cstddef>
#include <string>

// Parses a private key (PEM, with its terminating zero counted in length, or DER) into an
// initialised, empty key context, decrypted with password when the key is encrypted (an empty
// password is passed as none, so that an encrypted key says that it needs one). mbed TLS's
// parser accepts an RSA key whose numbers do not belong together and an EC key whose point is
// not its secret times the generator: such a key is refused too, and the context is left
// empty. An encrypted key whose key derivation asks for more work than a few seconds of CPU is
// refused before any is run (KeyDerivationIterations.h). 0, or the mbed TLS code of the
// derivation check, of the parse or of the pair check.
int iParseCheckedPrivateKey(mbedtls_pk_context* key, const unsigned char* text, std::size_t length,
                            const std::string& password);
