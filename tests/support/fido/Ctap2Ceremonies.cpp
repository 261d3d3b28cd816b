/*
 * Implements the SoftAuthenticator handlers for CTAP2 makeCredential and getAssertion. Each reads
 * its request map by integer keys and checks parameters and options. It then validates any
 * pinUvAuthParam against the token held in m_token through checkToken, and asks for user presence.
 * Last, it builds authenticatorData and signs authData || clientDataHash with the credential's own
 * key. makeCredential stores a new credential and answers with packed self attestation.
 * getAssertion first records what the platform sent in m_assertionRequests, then signs with the
 * first stored credential that matches and raises its signature counter.
 */
#include "SoftAuthenticator.h"

#include "Cbor.h"
#include "CtapStatus.h"
#include "PinProtocol.h"

#include <algorithm>

namespace vantorel::testing {
namespace {

// Writes the low byteCount bytes of value, most significant first; higher bytes are dropped. For
// example, value 0x0102 with byteCount 2 gives 0x01 0x02, and the first shift is 8; with byteCount
// 4 the shifts are 24, 16, 8, 0.
void appendBigEndian(Bytes& out, std::uint64_t value, int byteCount)
{
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Collects the "id" byte string of each credential descriptor in order, silently skipping entries
// whose id is absent or not a byte string.
std::vector<Bytes> descriptorIds(const cbor_item_t* list)
{
    std::vector<Bytes> ids;
    for (const cbor_item_t* descriptor : cbor::asArray(list)) {
        if (auto id = cbor::asBytes(cbor::find(descriptor, "id"))) {
            ids.push_back(*id);
        }
    }
    return ids;
}

// True as soon as any entry in pubKeyCredParams has "alg" equal to ES256; entries with other or
// missing algorithms are passed over.
bool offersEs256(const cbor_item_t* parameters)
{
    for (const cbor_item_t* parameter : cbor::asArray(parameters)) {
        if (cbor::asInteger(cbor::find(parameter, "alg")) == ctap::COSE_ALG_ES256) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Order of checks decides the status: a missing param or protocol gives MISSING_PARAMETER before
// an unsupported protocol gives INVALID_PARAMETER. No token, a token from another protocol, or a
// MAC over clientDataHash that differs from the param all give PIN_AUTH_INVALID. The same status
// is returned when the token lacks the permission bit or is bound to a different RP; an empty
// token rpId means the token is not bound to any RP.
std::uint8_t SoftAuthenticator::checkToken(const cbor_item_t* request, int paramKey, int protocolKey,
                                           const Bytes& clientDataHash, std::uint8_t permission,
                                           const std::string& rpId) const
{
    const auto param = cbor::asBytes(cbor::find(request, paramKey));
    const auto protocol = cbor::asInteger(cbor::find(request, protocolKey));
    if (!param || !protocol) {
        return ctap::MISSING_PARAMETER;
    }
    if (!protocolSupported(*protocol)) {
        return ctap::INVALID_PARAMETER;
    }
    if (!m_token || m_token->protocol != *protocol ||
        PinProtocol(static_cast<int>(*protocol)).authenticate(m_token->value, clientDataHash) != *param) {
        return ctap::PIN_AUTH_INVALID;
    }
    if ((m_token->permissions & permission) == 0 || (!m_token->rpId.empty() && m_token->rpId != rpId)) {
        return ctap::PIN_AUTH_INVALID;
    }
    return ctap::OK;
}

SoftAuthenticator::Reply SoftAuthenticator::makeCredential(const cbor_item_t* request)
{
    // Counted before any validation, so rejected requests are counted too.
    ++m_makeCredentialRequests;
    // Request keys used here: 1 clientDataHash, 2 rp map (its "id"), 3 user, 4 pubKeyCredParams, 5
    // excludeList, 7 options, 8 pinUvAuthParam, 9 its protocol.
    const auto clientDataHash = cbor::asBytes(cbor::find(request, 1));
    const auto rpId = cbor::asText(cbor::find(cbor::find(request, 2), "id"));
    const cbor_item_t* user = cbor::find(request, 3);
    if (!clientDataHash || !rpId || user == nullptr || cbor::find(request, 4) == nullptr) {
        return {ctap::MISSING_PARAMETER, {}};
    }
    if (!offersEs256(cbor::find(request, 4))) {
        return {ctap::UNSUPPORTED_ALGORITHM, {}};
    }
    const cbor_item_t* options = cbor::find(request, 7);
    const bool resident = cbor::asBoolean(cbor::find(options, "rk")).value_or(false);
    const bool uvRequested = cbor::asBoolean(cbor::find(options, "uv")).value_or(false);
    // Any "up" option is rejected, whether true or false.
    if (cbor::find(options, "up") != nullptr) {
        return {ctap::INVALID_OPTION, {}};
    }
    if (uvRequested && !m_builtInUv) {
        // Asking for uv without built-in UV gives INVALID_OPTION on a CTAP 2.1 authenticator and
        // UNSUPPORTED_OPTION otherwise.
        return {m_version == CtapVersion::Ctap21 ? ctap::INVALID_OPTION : ctap::UNSUPPORTED_OPTION, {}};
    }
    bool verified = uvRequested;
    if (cbor::find(request, 8) != nullptr) {
        const std::uint8_t status = checkToken(request, 8, 9, *clientDataHash, ctap::PERMISSION_MAKE_CREDENTIAL, *rpId);
        if (status != ctap::OK) {
            return {status, {}};
        }
        verified = true;
    } else if (m_pin && !verified) {
        return {ctap::PIN_REQUIRED, {}};
    }
    // The exclude list is checked before asking for presence, so an excluded credential is
    // reported without any user interaction.
    for (const Bytes& excluded : descriptorIds(cbor::find(request, 5))) {
        if (findCredential(excluded, *rpId) != nullptr) {
            return {ctap::CREDENTIAL_EXCLUDED, {}};
        }
    }
    const std::uint8_t presence = askForPresence();
    if (presence != ctap::OK) {
        return {presence, {}};
    }
    const Credential& credential = storeCredential(*rpId, crypto::sha256(Bytes(rpId->begin(), rpId->end())), resident);

    // Layout: rpIdHash, one flags byte, a 4-byte counter, the AAGUID, a 2-byte credential id
    // length, the id, then the COSE public key. The flags are 0x41 for presence plus attested
    // data, or 0x45 when verified.
    Bytes authData = credential.rpIdHash;
    authData.push_back(static_cast<std::uint8_t>(ctap::FLAG_USER_PRESENT | ctap::FLAG_ATTESTED_CREDENTIAL |
                                                 (verified ? ctap::FLAG_USER_VERIFIED : 0)));
    appendBigEndian(authData, credential.signCount, 4);
    authData.insert(authData.end(), m_aaguid.begin(), m_aaguid.end());
    appendBigEndian(authData, credential.id.size(), 2);
    authData.insert(authData.end(), credential.id.begin(), credential.id.end());
    const Bytes publicKey = credentialPublicKeyCose(credential.key);
    authData.insert(authData.end(), publicKey.begin(), publicKey.end());

    // Packed self attestation: the new credential's own key signs authData || clientDataHash.
    const Bytes signature = credential.key.sign(crypto::concat(authData, *clientDataHash));
    cbor::MapBuilder reply;
    reply.add(1, cbor::text("packed"))
        .add(2, cbor::bytes(authData))
        .add(3, cbor::MapBuilder()
                    .add("alg", cbor::integer(ctap::COSE_ALG_ES256))
                    .add("sig", cbor::bytes(signature))
                    .build());
    // Appends a member 4 that the reply normally lacks, so tests can check that clients tolerate
    // unknown members.
    if (m_extraReplyMember) {
        reply.add(4, cbor::boolean(false));
    }
    // The encoded reply is kept as well as returned, so tests can inspect the last attestation.
    m_lastMakeCredentialReply = cbor::encode(*reply.build());
    return {ctap::OK, m_lastMakeCredentialReply};
}

SoftAuthenticator::Reply SoftAuthenticator::getAssertion(const cbor_item_t* request)
{
    // The request is recorded before validation, so even rejected requests appear in
    // m_assertionRequests. Keys used: 1 rpId, 2 clientDataHash, 3 allowList, 5 options, 6
    // pinUvAuthParam, 7 its protocol.
    SeenAssertionRequest seen;
    seen.rpId = cbor::asText(cbor::find(request, 1)).value_or("");
    seen.clientDataHash = cbor::asBytes(cbor::find(request, 2)).value_or(Bytes{});
    seen.allowList = descriptorIds(cbor::find(request, 3));
    const cbor_item_t* options = cbor::find(request, 5);
    seen.up = cbor::asBoolean(cbor::find(options, "up"));
    seen.uv = cbor::asBoolean(cbor::find(options, "uv"));
    seen.pinUvAuthParam = cbor::find(request, 6) != nullptr;
    seen.pinUvAuthProtocol = cbor::asInteger(cbor::find(request, 7));
    m_assertionRequests.push_back(seen);

    // A missing rpId or hash becomes an empty value above, so an empty string or hash is also
    // treated as missing.
    if (seen.rpId.empty() || seen.clientDataHash.empty()) {
        return {ctap::MISSING_PARAMETER, {}};
    }
    const bool uvRequested = seen.uv.value_or(false);
    if (uvRequested && !m_builtInUv) {
        return {m_version == CtapVersion::Ctap21 ? ctap::INVALID_OPTION : ctap::UNSUPPORTED_OPTION, {}};
    }
    bool verified = uvRequested;
    if (seen.pinUvAuthParam) {
        if (seen.pinUvAuthProtocol) {
            // The protocol is remembered before checkToken runs, so it is kept even when the token
            // check then fails.
            m_lastPinProtocol = seen.pinUvAuthProtocol;
        }
        const std::uint8_t status =
            checkToken(request, 6, 7, seen.clientDataHash, ctap::PERMISSION_GET_ASSERTION, seen.rpId);
        if (status != ctap::OK) {
            return {status, {}};
        }
        verified = true;
    } else if (m_requirePinForAssertions && !verified) {
        return {ctap::PIN_REQUIRED, {}};
    }

    Credential* chosen = nullptr;
    for (Credential& credential : m_credentials) {
        // With an empty allow list, only resident credentials qualify; otherwise the id must be
        // listed. The first credential in storage order that also has the same rpId wins.
        const bool allowed = seen.allowList.empty() ? credential.resident
                                                    : std::find(seen.allowList.begin(), seen.allowList.end(),
                                                                credential.id) != seen.allowList.end();
        if (allowed && credential.rpId == seen.rpId) {
            chosen = &credential;
            break;
        }
    }
    if (chosen == nullptr) {
        return {ctap::NO_CREDENTIALS, {}};
    }
    // up defaults to true; up=false skips the presence prompt and leaves the UP flag clear.
    const bool presenceWanted = seen.up.value_or(true);
    if (presenceWanted) {
        const std::uint8_t presence = askForPresence();
        if (presence != ctap::OK) {
            return {presence, {}};
        }
    }
    // The counter rises only after presence succeeded, and before it is written, so the signed
    // value is the new one.
    ++chosen->signCount;
    // No attested credential data here: the layout is rpIdHash, flags and the 4-byte counter only.
    Bytes authData = chosen->rpIdHash;
    authData.push_back(static_cast<std::uint8_t>((presenceWanted ? ctap::FLAG_USER_PRESENT : 0) |
                                                 (verified ? ctap::FLAG_USER_VERIFIED : 0)));
    appendBigEndian(authData, chosen->signCount, 4);
    const Bytes signature = chosen->key.sign(crypto::concat(authData, seen.clientDataHash));
    const cbor::Item reply =
        cbor::MapBuilder()
            .add(1, cbor::MapBuilder().add("id", cbor::bytes(chosen->id)).add("type", cbor::text("public-key")).build())
            .add(2, cbor::bytes(authData))
            .add(3, cbor::bytes(signature))
            .build();
    return {ctap::OK, cbor::encode(*reply)};
}

}  // namespace vantorel::testing
