#pragma once

#include <cstddef>

// Random source of CSR writing and software key generation, in mbed TLS's f_rng form: draws from
// the process-wide CTR-DRBG that the first CCryptoUtils seeds. The context argument is unused.
// Fails with an mbed TLS code while the generator is not seeded.
int iSharedRandomBytes(void* unused, unsigned char* output, std::size_t length);
