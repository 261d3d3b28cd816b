/*
 * Implements the CTAP2 clientPin command and the PIN/UV tokens that makeCredential and
 * getAssertion later check. clientPin validates the protocol and records it, then dispatches on
 * the subcommand. The token subcommands derive a shared secret by ECDH between m_keyAgreement and
 * the platform's key from request key 3. They then store a fresh random token in m_token,
 * replacing any earlier one, and return it encrypted under that secret. The platform must fetch
 * the current key agreement key first, because a wrong PIN replaces it. Retry state lives in
 * m_pinRetries and m_consecutiveMismatches.
 */
#include "SoftAuthenticator.h"

#include "Cbor.h"
#include "CtapStatus.h"
#include "PinProtocol.h"

#include <stdexcept>
#include <utility>

namespace vantorel::testing {
namespace {

// The retry count restored after every correct PIN.
constexpr int MAX_PIN_RETRIES = 8;
// Wrong PINs in a row, without a correct one between, after which the answer becomes
// PIN_AUTH_BLOCKED instead of PIN_INVALID.
constexpr int MISMATCHES_BEFORE_POWER_CYCLE = 3;
// Only the first 16 bytes of SHA-256 of the PIN are compared.
constexpr std::size_t PIN_HASH_SIZE = 16;
constexpr std::size_t TOKEN_SIZE = 32;

// Subcommands not listed here fall to the default branch and get INVALID_SUBCOMMAND.
enum SubCommand : std::int64_t {
    GET_PIN_RETRIES = 0x01,
    GET_KEY_AGREEMENT = 0x02,
    GET_PIN_TOKEN = 0x05,
    GET_TOKEN_USING_UV_WITH_PERMISSIONS = 0x06,
    GET_TOKEN_USING_PIN_WITH_PERMISSIONS = 0x09,
};

// The platform's key agreement key, or nothing when it is missing or not a P-256 point.
std::optional<crypto::EcKey> platformKey(const cbor_item_t* request)
{
    // COSE key parameters -2 and -3 hold x and y; a point off the curve makes fromCoordinates
    // throw std::runtime_error, which becomes nullopt, and callers report it as MISSING_PARAMETER.
    const cbor_item_t* key = cbor::find(request, 3);
    const auto x = cbor::asBytes(cbor::find(key, -2));
    const auto y = cbor::asBytes(cbor::find(key, -3));
    if (!x || !y) {
        return std::nullopt;
    }
    try {
        return crypto::EcKey::fromCoordinates(*x, *y);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

SoftAuthenticator::Reply SoftAuthenticator::clientPin(const cbor_item_t* request)
{
    const auto protocol = cbor::asInteger(cbor::find(request, 1));
    const auto subCommand = cbor::asInteger(cbor::find(request, 2));
    if (!protocol || !subCommand) {
        return {ctap::MISSING_PARAMETER, {}};
    }
    if (!protocolSupported(*protocol)) {
        return {ctap::INVALID_PARAMETER, {}};
    }
    // Recorded for every request with a supported protocol, including ones whose subcommand is
    // then rejected.
    m_lastPinProtocol = protocol;
    const bool ctap21 = m_version == CtapVersion::Ctap21;
    switch (*subCommand) {
    case GET_PIN_RETRIES:
        return {ctap::OK, cbor::encode(*cbor::MapBuilder().add(3, cbor::integer(m_pinRetries)).build())};
    case GET_KEY_AGREEMENT: {
        // COSE key: kty 2 (EC2), alg ECDH-ES+HKDF-256, crv 1 (P-256), and the current key
        // agreement coordinates.
        cbor::Item key = cbor::MapBuilder()
                             .add(1, cbor::unsignedInt(2))
                             .add(3, cbor::integer(ctap::COSE_ALG_ECDH_ES_HKDF_256))
                             .add(-1, cbor::unsignedInt(1))
                             .add(-2, cbor::bytes(m_keyAgreement.x()))
                             .add(-3, cbor::bytes(m_keyAgreement.y()))
                             .build();
        return {ctap::OK, cbor::encode(*cbor::MapBuilder().add(1, std::move(key)).build())};
    }
    case GET_PIN_TOKEN:
        return pinToken(request, static_cast<int>(*protocol), false);
    case GET_TOKEN_USING_PIN_WITH_PERMISSIONS:
        // The permission-scoped subcommands exist only on a CTAP 2.1 authenticator.
        return ctap21 ? pinToken(request, static_cast<int>(*protocol), true) : Reply{ctap::INVALID_SUBCOMMAND, {}};
    case GET_TOKEN_USING_UV_WITH_PERMISSIONS:
        return ctap21 ? uvToken(request, static_cast<int>(*protocol)) : Reply{ctap::INVALID_SUBCOMMAND, {}};
    default:
        return {ctap::INVALID_SUBCOMMAND, {}};
    }
}

SoftAuthenticator::Reply SoftAuthenticator::pinToken(const cbor_item_t* request, int protocol, bool withPermissions)
{
    // Counts every attempt, including ones refused below.
    ++m_pinChecks;
    if (!m_pin) {
        return {ctap::PIN_NOT_SET, {}};
    }
    // A blocked PIN is reported before the request is parsed.
    if (m_pinRetries == 0) {
        return {ctap::PIN_BLOCKED, {}};
    }
    const std::optional<crypto::EcKey> peer = platformKey(request);
    const auto pinHashEnc = cbor::asBytes(cbor::find(request, 6));
    const auto permissions = cbor::asInteger(cbor::find(request, 9));
    if (!peer || !pinHashEnc || (withPermissions && !permissions)) {
        return {ctap::MISSING_PARAMETER, {}};
    }
    if (withPermissions && (*permissions <= 0 || *permissions > 0xFF)) {
        return {ctap::INVALID_PARAMETER, {}};
    }
    const PinProtocol pinProtocol(protocol);
    const Bytes secret = pinProtocol.sharedSecret(m_keyAgreement.agree(*peer));
    // The retry is spent before decrypting, so an undecryptable pinHashEnc also costs one. With
    // one retry left, a wrong PIN brings the count to 0 and returns PIN_BLOCKED rather than
    // PIN_INVALID.
    --m_pinRetries;
    const std::optional<Bytes> pinHash = pinProtocol.decrypt(secret, *pinHashEnc);
    const Bytes expected = crypto::sha256(Bytes(m_pin->begin(), m_pin->end()));
    if (!pinHash || *pinHash != Bytes(expected.begin(), expected.begin() + PIN_HASH_SIZE)) {
        // A wrong PIN changes the key agreement key, so a replayed request cannot try again.
        m_keyAgreement = crypto::EcKey::generate();
        ++m_consecutiveMismatches;
        if (m_pinRetries == 0) {
            return {ctap::PIN_BLOCKED, {}};
        }
        if (m_consecutiveMismatches >= MISMATCHES_BEFORE_POWER_CYCLE) {
            return {ctap::PIN_AUTH_BLOCKED, {}};
        }
        return {ctap::PIN_INVALID, {}};
    }
    // A correct PIN resets both counters, and the new token replaces m_token, so tokens handed out
    // earlier no longer pass checkToken.
    m_pinRetries = MAX_PIN_RETRIES;
    m_consecutiveMismatches = 0;
    PinToken token;
    token.value = crypto::randomBytes(TOKEN_SIZE);
    token.protocol = protocol;
    token.permissions =
        withPermissions ? static_cast<std::uint8_t>(*permissions)
                        : static_cast<std::uint8_t>(ctap::PERMISSION_MAKE_CREDENTIAL | ctap::PERMISSION_GET_ASSERTION);
    // The optional RP id comes from key 10; when it is absent, the token stays unbound.
    token.rpId = withPermissions ? cbor::asText(cbor::find(request, 10)).value_or("") : "";
    m_token = token;
    return {ctap::OK,
            cbor::encode(*cbor::MapBuilder().add(2, cbor::bytes(pinProtocol.encrypt(secret, token.value))).build())};
}

SoftAuthenticator::Reply SoftAuthenticator::uvToken(const cbor_item_t* request, int protocol)
{
    // Without built-in UV, the subcommand is refused as if it did not exist.
    if (!m_builtInUv) {
        return {ctap::INVALID_SUBCOMMAND, {}};
    }
    const std::optional<crypto::EcKey> peer = platformKey(request);
    const auto permissions = cbor::asInteger(cbor::find(request, 9));
    if (!peer || !permissions) {
        return {ctap::MISSING_PARAMETER, {}};
    }
    const PinProtocol pinProtocol(protocol);
    const Bytes secret = pinProtocol.sharedSecret(m_keyAgreement.agree(*peer));
    PinToken token;
    token.value = crypto::randomBytes(TOKEN_SIZE);
    token.protocol = protocol;
    // No PIN or retry counter is involved, and permissions are not range-checked: only the low 8
    // bits are kept, so 0x103 becomes 0x03.
    token.permissions = static_cast<std::uint8_t>(*permissions);
    token.rpId = cbor::asText(cbor::find(request, 10)).value_or("");
    m_token = token;
    return {ctap::OK,
            cbor::encode(*cbor::MapBuilder().add(2, cbor::bytes(pinProtocol.encrypt(secret, token.value))).build())};
}

}  // namespace vantorel::testing
