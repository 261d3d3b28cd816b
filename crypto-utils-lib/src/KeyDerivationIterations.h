#pragma once

#include <cstddef>

// What a key file may make mbed TLS's key parser spend on deriving a key from the password.
// mbed TLS runs whatever iteration count the file names (0x7FFFFFFF costs it some 25 minutes),
// and what an iteration costs depends on the derivation: PBKDF2 runs every iteration once for
// each block of the key that its pseudo-random function gives (a 24-byte 3DES key takes two
// blocks of HMAC-SHA1, one of HMAC-SHA256), PKCS#12 PBE runs SHA-1 chains for key and IV.
//
// Costs: CPU nanoseconds of one iteration for one block, measured with mbed TLS 2.28 on the
// x86-64 machines that build and test this client, at their usual load.
constexpr long long PBKDF2_HMAC_SHA1_COST = 460;
constexpr long long PBKDF2_HMAC_SHA224_COST = 1120;
constexpr long long PBKDF2_HMAC_SHA256_COST = 1130;
constexpr long long PBKDF2_HMAC_SHA384_COST = 1560;
constexpr long long PBKDF2_HMAC_SHA512_COST = 1580;
// One iteration of PKCS#12 PBE with 3DES: three SHA-1 chains (two for the key, one for the IV),
// the most that any PKCS#12 PBE of mbed TLS runs.
constexpr long long PKCS12_PBE_COST = 390;

// Of the counts that current guidance recommends (PBKDF2-HMAC-SHA1 1,300,000, -SHA256 600,000,
// -SHA512 210,000, PKCS#12 PBE 2,048), the dearest for mbed TLS is HMAC-SHA1 deriving a 3DES key,
// some 1.2 s. A key may ask for about four times that work: some five seconds of CPU at most.
constexpr long long RECOMMENDED_KEY_DERIVATION_WORK = 1'300'000LL * 2 * PBKDF2_HMAC_SHA1_COST;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A fuzz build runs each input under AddressSanitizer, several targets to a core, within a
// per-input timeout of seconds: there a key may ask for a hundredth of the recommended work,
// some ten milliseconds, and inputs beyond it still reach the refusal.
constexpr long long MAX_KEY_DERIVATION_WORK = RECOMMENDED_KEY_DERIVATION_WORK / 100;
#else
constexpr long long MAX_KEY_DERIVATION_WORK = 4 * RECOMMENDED_KEY_DERIVATION_WORK;
#endif

// Reads, before mbed TLS's private key parser runs, the key derivation that parser would run on
// this input (PEM with its terminating zero counted in length, or DER): PBKDF2 in PBES2, or
// PKCS#12 PBE, in an encrypted PKCS#8 key, and weighs its iteration count by the costs above.
// 0 when there is none, when its work is at most MAX_KEY_DERIVATION_WORK, or when it names a
// pseudo-random function or cipher that mbed TLS does not know (it derives nothing then);
// MBEDTLS_ERR_PK_KEY_INVALID_FORMAT when the work is larger, or when the parameters of such an
// encryption cannot be read as mbed TLS reads them.
int iCheckKeyDerivationIterations(const unsigned char* key, std::size_t length);
