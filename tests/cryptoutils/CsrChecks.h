#pragma once

#include <optional>
#include <string>
#include <vector>

// What an independent reader makes of a PEM certificate request: OpenSSL's command-line tool for
// the self-signature, OpenSSL's library for the rest.
struct CsrFacts {
    bool selfSignatureVerifies = false;  // `openssl req -verify -noout` printed "verify OK"
    std::string verifierOutput;
    std::string subject;          // one line, "/CN=.../O=..."
    int signatureNid = 0;         // NID_sha256WithRSAEncryption, NID_ecdsa_with_SHA256, ...
    std::optional<int> keyUsage;  // first byte of the key usage bits; none without the extension
    std::string publicKeyPem;
};

CsrFacts inspectCsr(const std::string& csrPem);

// True when both PEM texts hold the same public key.
bool samePublicKey(const std::string& firstPem, const std::string& secondPem);

// Subjects that are not UTF-8: a stray continuation byte, a cut sequence, an overlong form, a
// UTF-16 surrogate, a code point past U+10FFFF and a byte that UTF-8 never uses.
extern const std::vector<std::string> NOT_UTF8_SUBJECTS;

// Subjects with a zero byte at the start and in the middle, which a C string would cut short.
extern const std::vector<std::string> SUBJECTS_WITH_ZERO_BYTE;
