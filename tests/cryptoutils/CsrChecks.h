#pragma once

#include <optional>
#include <string>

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
