#pragma once

#include <cstddef>

// Every CSR, public key or private key PEM is written into a zeroed buffer of this size.
constexpr std::size_t PEM_CAPACITY = 4096;
// A certificate PEM is written into one of this size: a certificate carries extensions and an
// issuer's signature besides its key.
constexpr std::size_t CERTIFICATE_PEM_CAPACITY = 8192;
