#pragma once

#include <fido.h>

#include <cstdint>
#include <vector>

namespace webauthn {

// The authenticator's makeCredential reply as CTAP2 encodes it, {1: fmt, 2: authData,
// 3: attStmt} with integer keys in that order, rebuilt from what libfido2 keeps of it: the
// format text, the CBOR byte string of the authenticator data and the CBOR attestation
// statement, each as libfido2 encoded it again. Equal to the bytes sent when the authenticator
// sent those three members alone, in shortest form; further members are not kept by libfido2
// and are missing here. Empty when a member is missing.
std::vector<std::uint8_t> rebuildMakeCredentialReply(const fido_cred_t* credential);

}  // namespace webauthn
