#pragma once

#include "Crypto.h"

#include <cbor.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::testing {

using Bytes = std::vector<std::uint8_t>;

// Which protocol generation the authenticator speaks. A CTAP 2.0 authenticator offers PIN
// protocol 1 and the plain PIN token; a CTAP 2.1 one offers protocols 2 and 1 and tokens with
// permissions; a U2F-only one answers CTAPHID INIT without the CBOR capability.
enum class CtapVersion { Ctap20, Ctap21, U2fOnly };

// How the user answers a request for presence.
enum class Presence { Given, Denied, TimedOut };

// What one getAssertion request carried.
struct SeenAssertionRequest {
    std::string rpId;
    Bytes clientDataHash;
    std::vector<Bytes> allowList;
    std::optional<bool> up;
    std::optional<bool> uv;
    bool pinUvAuthParam = false;
    std::optional<std::int64_t> pinUvAuthProtocol;
};

// A software CTAP2 authenticator for the tests: the CTAP2 commands behind the CTAPHID
// framing, with behaviour a test can script. Safe to use from the thread that runs a ceremony
// while the test thread reads what it saw.
class SoftAuthenticator {
public:
    explicit SoftAuthenticator(CtapVersion version);
    SoftAuthenticator(const SoftAuthenticator&) = delete;
    SoftAuthenticator& operator=(const SoftAuthenticator&) = delete;

    CtapVersion version() const { return m_version; }
    // CTAPHID capability flags for the INIT answer.
    std::uint8_t capabilities() const;

    // Scripted behaviour.
    void setPin(const std::string& pin, int retries = 8);
    void setPresence(Presence presence);
    // Every getAssertion without a PIN/UV token answers PIN_REQUIRED (always-UV behaviour).
    void requirePinForAssertions(bool required);
    // The authenticator verifies users itself: "uv" true in getInfo and in requests.
    void setBuiltInUserVerification(bool available);
    // makeCredential replies carry a member beyond fmt, authData and attStmt (epAtt false).
    void addExtraReplyMember(bool extra);
    void setCredentialIdLength(std::size_t length);
    // io.open of this authenticator fails, as for a device that cannot be opened.
    void setOpenFails(bool fails);
    bool openFails() const;

    // A credential made outside any ceremony, for an allow list; returns its id.
    Bytes addCredential(const std::string& rpId, bool resident = false);
    std::string publicKeyPem(const Bytes& credentialId) const;
    bool holdsCredential(const Bytes& credentialId) const;

    // What the authenticator saw and sent.
    int pinRetries() const;
    std::size_t pinChecks() const;
    std::vector<SeenAssertionRequest> assertionRequests() const;
    std::size_t makeCredentialRequests() const;
    std::optional<std::int64_t> lastPinProtocol() const;
    // The last makeCredential reply exactly as sent, without the status byte.
    Bytes lastMakeCredentialReply() const;

    // One CTAPHID command (CBOR or MSG) and its answer payload.
    Bytes handleCbor(const Bytes& request);
    Bytes handleU2f(const Bytes& apdu);

private:
    struct Credential {
        Bytes id;
        std::string rpId;
        Bytes rpIdHash;
        crypto::EcKey key;
        bool resident;
        std::uint32_t signCount;
    };
    struct PinToken {
        Bytes value;
        int protocol = 0;
        std::uint8_t permissions = 0;
        std::string rpId;
    };
    struct Reply {
        std::uint8_t status;
        Bytes cbor;
    };

    Reply getInfo() const;
    Reply makeCredential(const cbor_item_t* request);
    Reply getAssertion(const cbor_item_t* request);
    Reply clientPin(const cbor_item_t* request);
    Reply pinToken(const cbor_item_t* request, int protocol, bool withPermissions);
    Reply uvToken(const cbor_item_t* request, int protocol);
    // Status for a request's PIN/UV token: 0 when it proves the permission for the relying
    // party, a CTAP error otherwise.
    std::uint8_t checkToken(const cbor_item_t* request, int paramKey, int protocolKey, const Bytes& clientDataHash,
                            std::uint8_t permission, const std::string& rpId) const;
    std::uint8_t askForPresence() const;
    bool protocolSupported(std::int64_t protocol) const;
    Bytes credentialPublicKeyCose(const crypto::EcKey& key) const;
    Credential& storeCredential(const std::string& rpId, const Bytes& rpIdHash, bool resident);
    const Credential* findCredential(const Bytes& id, const std::string& rpId) const;

    const CtapVersion m_version;
    const Bytes m_aaguid;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_pin;
    int m_pinRetries = 8;
    int m_consecutiveMismatches = 0;
    Presence m_presence = Presence::Given;
    bool m_requirePinForAssertions = false;
    bool m_builtInUv = false;
    bool m_extraReplyMember = false;
    bool m_openFails = false;
    std::size_t m_credentialIdLength = 32;
    crypto::EcKey m_keyAgreement;
    crypto::EcKey m_attestationKey;
    Bytes m_attestationCertificate;
    std::optional<PinToken> m_token;
    std::vector<Credential> m_credentials;
    std::vector<SeenAssertionRequest> m_assertionRequests;
    std::size_t m_makeCredentialRequests = 0;
    std::size_t m_pinChecks = 0;
    std::optional<std::int64_t> m_lastPinProtocol;
    Bytes m_lastMakeCredentialReply;
};

}  // namespace vantorel::testing
