/*
 * Holds the scripted state of the software authenticator and its CBOR entry point. Every public
 * setter and reader takes the one mutex, so a ceremony thread in handleCbor and a test thread
 * reading counters never see half-made changes. handleCbor splits off the command byte, decodes
 * any CBOR parameters, and dispatches to a per-command handler while still holding the lock. It
 * then frames that handler's Reply as a status byte followed by the CBOR body. The private helpers
 * take no lock themselves.
 */
#include "SoftAuthenticator.h"

#include "Cbor.h"
#include "CtapStatus.h"

#include <fido/param.h>

#include <algorithm>
#include <stdexcept>

namespace vantorel::testing {

// Each instance gets a fresh random 16-byte AAGUID, a new key agreement key, and a new attestation
// key with a self-signed certificate, so two authenticators in one test never share an identity.
SoftAuthenticator::SoftAuthenticator(CtapVersion version)
    : m_version(version),
      m_aaguid(crypto::randomBytes(16)),
      m_keyAgreement(crypto::EcKey::generate()),
      m_attestationKey(crypto::EcKey::generate()),
      m_attestationCertificate(crypto::selfSignedCertificate(m_attestationKey, "Vantorel soft authenticator"))
{
}

// U2fOnly reports no flags at all, which leaves a client to send it U2F messages.
std::uint8_t SoftAuthenticator::capabilities() const
{
    // FIDO_CAP_NMSG: a CTAP2 authenticator that does not speak U2F messages.
    return m_version == CtapVersion::U2fOnly ? 0 : FIDO_CAP_CBOR | FIDO_CAP_NMSG;
}

void SoftAuthenticator::setPin(const std::string& pin, int retries)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pin = pin;
    m_pinRetries = retries;
    // Setting a PIN clears any run of mismatches left over from an earlier PIN.
    m_consecutiveMismatches = 0;
}

void SoftAuthenticator::setPresence(Presence presence)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_presence = presence;
}

void SoftAuthenticator::requirePinForAssertions(bool required)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requirePinForAssertions = required;
}

void SoftAuthenticator::setBuiltInUserVerification(bool available)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_builtInUv = available;
}

void SoftAuthenticator::addExtraReplyMember(bool extra)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_extraReplyMember = extra;
}

void SoftAuthenticator::setCredentialIdLength(std::size_t length)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_credentialIdLength = length;
}

void SoftAuthenticator::setOpenFails(bool fails)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_openFails = fails;
}

bool SoftAuthenticator::openFails() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_openFails;
}

Bytes SoftAuthenticator::addCredential(const std::string& rpId, bool resident)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The stored rpIdHash is SHA-256 of the rpId text, so handleU2f's check-only authenticate
    // finds this credential when the application parameter equals that hash. The id length follows
    // setCredentialIdLength as it stands at the time of the call.
    return storeCredential(rpId, crypto::sha256(Bytes(rpId.begin(), rpId.end())), resident).id;
}

std::string SoftAuthenticator::publicKeyPem(const Bytes& credentialId) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const Credential& credential : m_credentials) {
        if (credential.id == credentialId) {
            return credential.key.publicKeyPem();
        }
    }
    throw std::invalid_argument("the soft authenticator holds no such credential");
}

bool SoftAuthenticator::holdsCredential(const Bytes& credentialId) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_credentials.begin(), m_credentials.end(),
                       [&](const Credential& credential) { return credential.id == credentialId; });
}

int SoftAuthenticator::pinRetries() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pinRetries;
}

std::size_t SoftAuthenticator::pinChecks() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pinChecks;
}

std::vector<SeenAssertionRequest> SoftAuthenticator::assertionRequests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the test thread can walk it while a ceremony keeps
    // appending.
    return m_assertionRequests;
}

std::size_t SoftAuthenticator::makeCredentialRequests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_makeCredentialRequests;
}

std::optional<std::int64_t> SoftAuthenticator::lastPinProtocol() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastPinProtocol;
}

Bytes SoftAuthenticator::lastMakeCredentialReply() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastMakeCredentialReply;
}

Bytes SoftAuthenticator::handleCbor(const Bytes& request)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Starts as INVALID_COMMAND, which is what an empty request or an unknown command byte ends
    // with.
    Reply reply{ctap::INVALID_COMMAND, {}};
    if (!request.empty()) {
        const Bytes parameters(request.begin() + 1, request.end());
        // A request made of only the command byte yields a null item, and the handlers then
        // receive a null pointer. decoded lives until after the switch, so that pointer stays
        // valid while the handler runs.
        const cbor::Item decoded = parameters.empty() ? nullptr : cbor::decode(parameters);
        // Parameters that are present but fail to decode answer INVALID_CBOR before any command
        // runs.
        if (!parameters.empty() && decoded == nullptr) {
            reply = {ctap::INVALID_CBOR, {}};
        } else {
            switch (request[0]) {
            case ctap::GET_INFO:
                reply = getInfo();
                break;
            case ctap::MAKE_CREDENTIAL:
                reply = makeCredential(decoded.get());
                break;
            case ctap::GET_ASSERTION:
                reply = getAssertion(decoded.get());
                break;
            case ctap::CLIENT_PIN:
                reply = clientPin(decoded.get());
                break;
            default:
                break;
            }
        }
    }
    // The answer is the status byte followed by the CBOR body; error replies carry no body, so
    // they are one byte long.
    Bytes answer;
    answer.reserve(1 + reply.cbor.size());
    answer.push_back(reply.status);
    answer.insert(answer.end(), reply.cbor.begin(), reply.cbor.end());
    return answer;
}

SoftAuthenticator::Reply SoftAuthenticator::getInfo() const
{
    const bool ctap21 = m_version == CtapVersion::Ctap21;
    std::vector<cbor::Item> versions;
    versions.push_back(cbor::text("FIDO_2_0"));
    if (ctap21) {
        versions.push_back(cbor::text("FIDO_2_1"));
    }
    // Option names in CTAP2's canonical order: shorter first, then bytewise.
    cbor::MapBuilder options;
    options.add("rk", cbor::boolean(true)).add("up", cbor::boolean(true));
    if (m_builtInUv) {
        options.add("uv", cbor::boolean(true));
    }
    // clientPin is present even without a PIN: false reports that a PIN can be set but none is.
    options.add("plat", cbor::boolean(false)).add("clientPin", cbor::boolean(m_pin.has_value()));
    if (ctap21) {
        options.add("pinUvAuthToken", cbor::boolean(true));
    }
    std::vector<cbor::Item> protocols;
    // A CTAP 2.1 instance puts protocol 2 ahead of 1, while CTAP 2.0 and U2F-only instances list
    // only 1.
    if (ctap21) {
        protocols.push_back(cbor::unsignedInt(2));
    }
    protocols.push_back(cbor::unsignedInt(1));
    // The integer keys go in ascending order, 1, 3, 4, 5, 6, as canonical CBOR requires.
    const cbor::Item info = cbor::MapBuilder()
                                .add(1, cbor::array(std::move(versions)))
                                .add(3, cbor::bytes(m_aaguid))
                                .add(4, options.build())
                                .add(5, cbor::unsignedInt(1200))
                                .add(6, cbor::array(std::move(protocols)))
                                .build();
    return {ctap::OK, cbor::encode(*info)};
}

std::uint8_t SoftAuthenticator::askForPresence() const
{
    switch (m_presence) {
    case Presence::Denied:
        return ctap::OPERATION_DENIED;
    case Presence::TimedOut:
        return ctap::USER_ACTION_TIMEOUT;
    case Presence::Given:
        break;
    }
    return ctap::OK;
}

bool SoftAuthenticator::protocolSupported(std::int64_t protocol) const
{
    // Protocol 1 is accepted by every version and protocol 2 only by a CTAP 2.1 instance, which
    // matches what getInfo advertises.
    return protocol == 1 || (protocol == 2 && m_version == CtapVersion::Ctap21);
}

Bytes SoftAuthenticator::credentialPublicKeyCose(const crypto::EcKey& key) const
{
    // The labels run 1, 3, -1, -2, -3 because canonical CBOR sorts keys by their encoded bytes,
    // and negative integers encode above positive ones. x and y are the raw coordinates taken from
    // the key.
    const cbor::Item cose = cbor::MapBuilder()
                                .add(1, cbor::unsignedInt(2))
                                .add(3, cbor::integer(ctap::COSE_ALG_ES256))
                                .add(-1, cbor::unsignedInt(1))
                                .add(-2, cbor::bytes(key.x()))
                                .add(-3, cbor::bytes(key.y()))
                                .build();
    return cbor::encode(*cose);
}

SoftAuthenticator::Credential& SoftAuthenticator::storeCredential(const std::string& rpId, const Bytes& rpIdHash,
                                                                  bool resident)
{
    // Each credential gets a random id of m_credentialIdLength bytes, a freshly generated key, and
    // a sign count of zero.
    m_credentials.push_back(
        Credential{crypto::randomBytes(m_credentialIdLength), rpId, rpIdHash, crypto::EcKey::generate(), resident, 0});
    // The reference points into the vector, so it stays valid only until the next credential is
    // stored.
    return m_credentials.back();
}

const SoftAuthenticator::Credential* SoftAuthenticator::findCredential(const Bytes& id, const std::string& rpId) const
{
    for (const Credential& credential : m_credentials) {
        // Both id and rpId must match, so a known id offered for another relying party yields
        // null.
        if (credential.id == id && credential.rpId == rpId) {
            return &credential;
        }
    }
    return nullptr;
}

}  // namespace vantorel::testing
