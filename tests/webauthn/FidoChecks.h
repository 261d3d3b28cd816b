#pragma once

#include "SoftAuthenticator.h"

#include <string>

// Independent checks of the wrapper's outputs with libfido2's own verification.
namespace fido_checks {

using vantorel::testing::Bytes;

// The three members of a CTAP2 makeCredential reply.
struct ReplyMembers {
    std::string format;
    Bytes authenticatorData;     // bare
    Bytes attestationStatement;  // CBOR map
    std::size_t memberCount = 0;
};
ReplyMembers parseMakeCredentialReply(const Bytes& reply);

// fido_cred_verify_self over the reply for this client data and relying party; on success the
// credential's public key (x || y) goes to publicKey.
bool credentialVerifiesSelf(const Bytes& reply, const char* clientData, const char* rpId, Bytes* publicKey);

// fido_assert_verify of a bare authenticator data and signature with an ES256 key (x || y).
bool assertionVerifies(const Bytes& authenticatorData, const Bytes& signature, const char* clientData, const char* rpId,
                       const Bytes& publicKey);

// The x || y of a PEM public key.
Bytes publicKeyFromPem(const std::string& pem);

}  // namespace fido_checks
