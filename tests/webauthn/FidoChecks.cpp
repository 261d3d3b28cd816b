/*
 * Verifies the wrapper's outputs independently with libfido2 and OpenSSL. A makeCredential reply
 * is decoded from CBOR into its members, and those members are fed into a `fido_cred_t` for
 * self-attestation verification, which can also return the credential's public key. That key can
 * then verify an assertion through `fido_assert_t`, and a PEM key can be reduced to the same x ||
 * y form. The deleters let `unique_ptr` own libfido2 objects, whose free functions take a pointer
 * to the pointer.
 */
#include "FidoChecks.h"

#include "Cbor.h"
#include "OpenSslDeleter.h"

#include <fido.h>
#include <fido/es256.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <cstring>
#include <memory>

namespace fido_checks {
namespace cbor = vantorel::testing::cbor;

namespace {

struct CredDeleter {
    void operator()(fido_cred_t* credential) const { fido_cred_free(&credential); }
};
struct AssertDeleter {
    void operator()(fido_assert_t* assertion) const { fido_assert_free(&assertion); }
};
struct KeyDeleter {
    void operator()(es256_pk_t* key) const { es256_pk_free(&key); }
};

// The client data hash is SHA-256 over the text up to its NUL, so the text must be NUL-terminated.
Bytes sha256Of(const char* text)
{
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(text), std::strlen(text), hash.data());
    return hash;
}

}  // namespace

// If the reply does not decode to a CBOR map, the result is empty with `memberCount` 0. A missing
// fmt or authData gives an empty value rather than failing.
ReplyMembers parseMakeCredentialReply(const Bytes& reply)
{
    ReplyMembers members;
    const cbor::Item map = cbor::decode(reply);
    if (map == nullptr || !cbor_isa_map(map.get())) {
        return members;
    }
    members.memberCount = cbor_map_size(map.get());
    members.format = cbor::asText(cbor::find(map.get(), 1)).value_or("");
    members.authenticatorData = cbor::asBytes(cbor::find(map.get(), 2)).value_or(Bytes{});
    if (const cbor_item_t* statement = cbor::find(map.get(), 3)) {
        // The statement is re-encoded because `fido_cred_set_attstmt` takes CBOR bytes, not a
        // decoded item.
        members.attestationStatement = cbor::encode(*statement);
    }
    return members;
}

bool credentialVerifiesSelf(const Bytes& reply, const char* clientData, const char* rpId, Bytes* publicKey)
{
    const ReplyMembers members = parseMakeCredentialReply(reply);
    const std::unique_ptr<fido_cred_t, CredDeleter> credential(fido_cred_new());
    const Bytes hash = sha256Of(clientData);
    // The chain stops at the first call that does not return `FIDO_OK`. Any failure returns false
    // and leaves `publicKey` untouched.
    if (fido_cred_set_type(credential.get(), COSE_ES256) != FIDO_OK ||
        fido_cred_set_clientdata_hash(credential.get(), hash.data(), hash.size()) != FIDO_OK ||
        fido_cred_set_rp(credential.get(), rpId, nullptr) != FIDO_OK ||
        fido_cred_set_fmt(credential.get(), members.format.c_str()) != FIDO_OK ||
        fido_cred_set_authdata_raw(credential.get(), members.authenticatorData.data(),
                                   members.authenticatorData.size()) != FIDO_OK ||
        fido_cred_set_attstmt(credential.get(), members.attestationStatement.data(),
                              members.attestationStatement.size()) != FIDO_OK ||
        fido_cred_verify_self(credential.get()) != FIDO_OK) {
        return false;
    }
    if (publicKey != nullptr) {
        const unsigned char* key = fido_cred_pubkey_ptr(credential.get());
        // Copied out while `credential` still owns the key bytes, which are freed when it goes out
        // of scope.
        publicKey->assign(key, key + fido_cred_pubkey_len(credential.get()));
    }
    return true;
}

bool assertionVerifies(const Bytes& authenticatorData, const Bytes& signature, const char* clientData, const char* rpId,
                       const Bytes& publicKey)
{
    const std::unique_ptr<fido_assert_t, AssertDeleter> assertion(fido_assert_new());
    const std::unique_ptr<es256_pk_t, KeyDeleter> key(es256_pk_new());
    const Bytes hash = sha256Of(clientData);
    // A single assertion is set with a count of 1 and filled at index 0, the index that
    // `fido_assert_verify` then checks.
    return es256_pk_from_ptr(key.get(), publicKey.data(), publicKey.size()) == FIDO_OK &&
           fido_assert_set_clientdata_hash(assertion.get(), hash.data(), hash.size()) == FIDO_OK &&
           fido_assert_set_rp(assertion.get(), rpId) == FIDO_OK &&
           fido_assert_set_count(assertion.get(), 1) == FIDO_OK &&
           fido_assert_set_authdata_raw(assertion.get(), 0, authenticatorData.data(), authenticatorData.size()) ==
               FIDO_OK &&
           fido_assert_set_sig(assertion.get(), 0, signature.data(), signature.size()) == FIDO_OK &&
           fido_assert_verify(assertion.get(), 0, COSE_ES256, key.get()) == FIDO_OK;
}

Bytes publicKeyFromPem(const std::string& pem)
{
    const vantorel::testing::OpenSslPtr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const vantorel::testing::OpenSslPtr<EVP_PKEY> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // 65 bytes hold an uncompressed P-256 point: a 0x04 prefix followed by x and y.
    Bytes point(65);
    std::size_t length = 0;
    if (key == nullptr || EVP_PKEY_get_octet_string_param(key.get(), "pub", point.data(), point.size(), &length) != 1) {
        return {};
    }
    // Skips the prefix byte, leaving x || y (64 bytes for P-256).
    return Bytes(point.begin() + 1, point.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace fido_checks
