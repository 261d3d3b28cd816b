/*
 * Answers the U2F APDUs sent to a U2F-only authenticator: VERSION, REGISTER, and the check-only
 * form of AUTHENTICATE. Check-only authenticate tells whether a key handle is already registered.
 * REGISTER stores a new credential and returns a registration response signed by the attestation
 * key. Every answer ends with a two-byte status word, and an APDU whose length does not parse
 * answers SW_WRONG_LENGTH before the instruction is looked at.
 */
#include "SoftAuthenticator.h"

#include <algorithm>

namespace vantorel::testing {
namespace {

constexpr std::uint8_t INS_REGISTER = 0x01;
constexpr std::uint8_t INS_AUTHENTICATE = 0x02;
constexpr std::uint8_t INS_VERSION = 0x03;
constexpr std::uint8_t CHECK_ONLY = 0x07;
constexpr std::uint16_t SW_NO_ERROR = 0x9000;
constexpr std::uint16_t SW_WRONG_LENGTH = 0x6700;
constexpr std::uint16_t SW_CONDITIONS_NOT_SATISFIED = 0x6985;
constexpr std::uint16_t SW_WRONG_DATA = 0x6A80;
constexpr std::uint16_t SW_INS_NOT_SUPPORTED = 0x6D00;
constexpr std::size_t PARAMETER_SIZE = 32;

Bytes withStatus(Bytes body, std::uint16_t status)
{
    // The status word goes high byte first, so 0x6985 becomes 0x69 then 0x85.
    body.push_back(static_cast<std::uint8_t>(status >> 8));
    body.push_back(static_cast<std::uint8_t>(status));
    return body;
}

// The data of a short or extended-length command APDU.
bool apduData(const Bytes& apdu, Bytes& data)
{
    std::size_t offset = 0;
    std::size_t length = 0;
    // A zero where a short APDU keeps Lc marks extended length. For 00 01 03 00 00 00 40, the
    // length is 64 and the data starts at offset 7.
    if (apdu.size() >= 7 && apdu[4] == 0) {
        offset = 7;
        length = static_cast<std::size_t>(apdu[5]) << 8 | apdu[6];
    } else if (apdu.size() >= 5) {
        offset = 5;
        length = apdu[4];
    }
    // An APDU shorter than five bytes leaves offset and length at zero and yields empty data.
    // Bytes after the data, such as Le, are ignored.
    if (offset + length > apdu.size()) {
        return false;
    }
    data.assign(apdu.begin() + static_cast<std::ptrdiff_t>(offset),
                apdu.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return true;
}

}  // namespace

// The U2F register and check-only authenticate commands that libfido2 sends to a U2F-only
// authenticator to make a credential.
Bytes SoftAuthenticator::handleU2f(const Bytes& apdu)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Bytes data;
    if (apdu.size() < 4 || !apduData(apdu, data)) {
        return withStatus({}, SW_WRONG_LENGTH);
    }
    switch (apdu[1]) {
    case INS_VERSION:
        return withStatus({'U', '2', 'F', '_', 'V', '2'}, SW_NO_ERROR);
    case INS_AUTHENTICATE: {
        // Only the check-only form is served. The data must hold the challenge, the application
        // and the length byte ahead of the key handle, and the key handle is taken as everything
        // after that byte.
        if (apdu[2] != CHECK_ONLY || data.size() < 2 * PARAMETER_SIZE + 1) {
            return withStatus({}, SW_WRONG_DATA);
        }
        const Bytes application(data.begin() + PARAMETER_SIZE, data.begin() + 2 * PARAMETER_SIZE);
        const Bytes keyHandle(data.begin() + 2 * PARAMETER_SIZE + 1, data.end());
        for (const Credential& credential : m_credentials) {
            if (credential.id == keyHandle && credential.rpIdHash == application) {
                // A known handle answers SW_CONDITIONS_NOT_SATISFIED and an unknown one
                // SW_WRONG_DATA, which is how check-only tells the two cases apart.
                return withStatus({}, SW_CONDITIONS_NOT_SATISFIED);
            }
        }
        return withStatus({}, SW_WRONG_DATA);
    }
    case INS_REGISTER:
        break;
    default:
        return withStatus({}, SW_INS_NOT_SUPPORTED);
    }
    if (data.size() != 2 * PARAMETER_SIZE) {
        return withStatus({}, SW_WRONG_LENGTH);
    }
    ++m_makeCredentialRequests;
    const Bytes challenge(data.begin(), data.begin() + PARAMETER_SIZE);
    const Bytes application(data.begin() + PARAMETER_SIZE, data.end());
    const std::size_t savedLength = m_credentialIdLength;
    // The reply gives the id length in a single byte, so ids are capped at 255 for this
    // credential. The scripted length is then restored for later CBOR credentials; for example, a
    // setting of 300 gives a 255-byte handle here and stays 300 afterwards.
    m_credentialIdLength = std::min<std::size_t>(savedLength, 255);
    // With an empty rpId, this credential is found only by its id and its application hash.
    const Credential& credential = storeCredential("", application, false);
    m_credentialIdLength = savedLength;

    const Bytes publicKey = credential.key.uncompressedPoint();
    // The attestation signs a zero byte, the application, the challenge, the key handle and the
    // public key, in that order.
    Bytes signedData{0x00};
    signedData.insert(signedData.end(), application.begin(), application.end());
    signedData.insert(signedData.end(), challenge.begin(), challenge.end());
    signedData.insert(signedData.end(), credential.id.begin(), credential.id.end());
    signedData.insert(signedData.end(), publicKey.begin(), publicKey.end());

    Bytes reply{0x05};
    reply.insert(reply.end(), publicKey.begin(), publicKey.end());
    reply.push_back(static_cast<std::uint8_t>(credential.id.size()));
    reply.insert(reply.end(), credential.id.begin(), credential.id.end());
    reply.insert(reply.end(), m_attestationCertificate.begin(), m_attestationCertificate.end());
    const Bytes signature = m_attestationKey.sign(signedData);
    reply.insert(reply.end(), signature.begin(), signature.end());
    // Saved without the status word, as lastMakeCredentialReply promises.
    m_lastMakeCredentialReply = reply;
    return withStatus(reply, SW_NO_ERROR);
}

}  // namespace vantorel::testing
