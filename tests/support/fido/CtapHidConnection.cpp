/*
 * Emulates the CTAPHID transport over a SoftAuthenticator. write accepts one output report and
 * feeds it to receivePacket, which reassembles a message from an initialisation packet and
 * numbered continuation packets. dispatch handles a complete message: it answers INIT by
 * allocating a channel and routes PING, CBOR and MSG to the authenticator. queueMessage splits
 * every answer into 64-byte reports in m_outgoing, and read hands them out one at a time. Answers
 * are produced during write, so a caller reads after writing.
 */
#include "CtapHidConnection.h"

#include <fido/param.h>

#include <algorithm>
#include <cstring>

namespace vantorel::testing {
namespace {

// An initialisation header is the 4-byte channel, the command byte and a 2-byte big-endian length,
// which leaves 57 data bytes. A continuation header is the channel and a sequence byte, which
// leaves 59.
constexpr std::size_t INIT_HEADER = 7;
constexpr std::size_t CONT_HEADER = 5;
constexpr std::size_t INIT_DATA = CtapHidConnection::REPORT_SIZE - INIT_HEADER;
constexpr std::size_t CONT_DATA = CtapHidConnection::REPORT_SIZE - CONT_HEADER;
constexpr std::size_t NONCE_SIZE = 8;
constexpr std::uint8_t CTAPHID_ERROR = 0x3F;
constexpr std::uint8_t ERR_INVALID_SEQ = 0x04;
constexpr std::uint8_t KEEPALIVE_UP_NEEDED = 0x02;

}  // namespace

CtapHidConnection::CtapHidConnection(SoftAuthenticator& authenticator) : m_authenticator(authenticator) {}

int CtapHidConnection::write(const unsigned char* report, std::size_t length)
{
    // Only the full 65-byte form with report id 0 is accepted; on success the whole length, 65, is
    // returned.
    if (length != REPORT_SIZE + 1 || report[0] != 0) {
        return -1;
    }
    Packet packet{};
    std::memcpy(packet.data(), report + 1, REPORT_SIZE);
    receivePacket(packet);
    return static_cast<int>(length);
}

int CtapHidConnection::read(unsigned char* report, std::size_t length)
{
    // The caller's buffer must hold 64 bytes; with nothing queued, -1 is returned.
    if (m_outgoing.empty() || length < REPORT_SIZE) {
        return -1;
    }
    std::memcpy(report, m_outgoing.front().data(), REPORT_SIZE);
    m_outgoing.pop_front();
    return static_cast<int>(REPORT_SIZE);
}

void CtapHidConnection::receivePacket(const Packet& packet)
{
    Channel channel{};
    std::copy(packet.begin(), packet.begin() + 4, channel.begin());
    const bool initialisation = (packet[4] & CTAP_FRAME_INIT) != 0;
    // An initialisation packet on any channel starts a new message and silently drops one still
    // being received.
    if (initialisation) {
        m_channel = channel;
        m_command = static_cast<std::uint8_t>(packet[4] & ~CTAP_FRAME_INIT);
        m_expected = static_cast<std::size_t>(packet[5]) << 8 | packet[6];
        m_message.assign(packet.begin() + INIT_HEADER,
                         packet.begin() + static_cast<std::ptrdiff_t>(INIT_HEADER + std::min(m_expected, INIT_DATA)));
        m_nextSequence = 0;
        m_receiving = true;
    } else {
        // A continuation with no message pending, from another channel or out of sequence aborts
        // the message and queues an error on the packet's own channel.
        if (!m_receiving || channel != m_channel || packet[4] != m_nextSequence) {
            m_receiving = false;
            queueMessage(channel, CTAPHID_ERROR, {ERR_INVALID_SEQ});
            return;
        }
        ++m_nextSequence;
        // Takes only what is still expected, so zero padding at the end of the last packet is
        // ignored.
        const std::size_t take = std::min(m_expected - m_message.size(), CONT_DATA);
        m_message.insert(m_message.end(), packet.begin() + CONT_HEADER,
                         packet.begin() + static_cast<std::ptrdiff_t>(CONT_HEADER + take));
    }
    if (m_receiving && m_message.size() == m_expected) {
        m_receiving = false;
        dispatch(m_channel, m_command, m_message);
    }
}

void CtapHidConnection::dispatch(const Channel& channel, std::uint8_t command, const Bytes& payload)
{
    // INIT is accepted on any channel and answered on the one it came from; a payload other than
    // an 8-byte nonce is ignored.
    if (command == CTAP_CMD_INIT) {
        if (payload.size() != NONCE_SIZE) {
            return;
        }
        // A new channel per INIT, as an authenticator does for each application that opens it.
        m_allocated = {0x51, 0x0F, static_cast<std::uint8_t>(m_allocated[2] + 1), 0x7A};
        m_hasChannel = true;
        Bytes answer = payload;
        answer.insert(answer.end(), m_allocated.begin(), m_allocated.end());
        // The nonce is followed by the new channel, then five bytes: protocol version 2, three
        // further version bytes and the capability flags.
        answer.insert(answer.end(), {2, 1, 0, 0, m_authenticator.capabilities()});
        queueMessage(channel, CTAP_CMD_INIT, answer);
        return;
    }
    // Commands on any channel other than the latest allocated one are dropped without an answer.
    if (!m_hasChannel || channel != m_allocated) {
        return;
    }
    switch (command) {
    case CTAP_CMD_PING:
        queueMessage(channel, command, payload);
        break;
    case CTAP_CMD_CBOR:
        // A U2F-only authenticator gives no answer at all to CBOR.
        if (m_authenticator.version() == CtapVersion::U2fOnly) {
            break;
        }
        // The keepalive depends only on the command byte being makeCredential or getAssertion, so
        // it is queued even when the request then fails without asking the user.
        if (!payload.empty() && (payload[0] == 0x01 || payload[0] == 0x02)) {
            queueMessage(channel, CTAP_KEEPALIVE, {KEEPALIVE_UP_NEEDED});
        }
        queueMessage(channel, command, m_authenticator.handleCbor(payload));
        break;
    case CTAP_CMD_MSG:
        queueMessage(channel, command, m_authenticator.handleU2f(payload));
        break;
    default:
        // CANCEL and anything else: no answer.
        break;
    }
}

void CtapHidConnection::queueMessage(const Channel& channel, std::uint8_t command, const Bytes& payload)
{
    Packet first{};
    std::copy(channel.begin(), channel.end(), first.begin());
    first[4] = static_cast<std::uint8_t>(CTAP_FRAME_INIT | command);
    first[5] = static_cast<std::uint8_t>(payload.size() >> 8);
    first[6] = static_cast<std::uint8_t>(payload.size());
    // Unused bytes stay zero because packets are value-initialised. An empty payload yields just
    // the initialisation packet, and continuation sequence numbers start at 0.
    std::size_t sent = std::min(payload.size(), INIT_DATA);
    std::copy(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(sent), first.begin() + INIT_HEADER);
    m_outgoing.push_back(first);
    for (std::uint8_t sequence = 0; sent < payload.size(); ++sequence) {
        Packet next{};
        std::copy(channel.begin(), channel.end(), next.begin());
        next[4] = sequence;
        const std::size_t take = std::min(payload.size() - sent, CONT_DATA);
        std::copy(payload.begin() + static_cast<std::ptrdiff_t>(sent),
                  payload.begin() + static_cast<std::ptrdiff_t>(sent + take), next.begin() + CONT_HEADER);
        sent += take;
        m_outgoing.push_back(next);
    }
}

}  // namespace vantorel::testing
