#pragma once

#include "SoftAuthenticator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace vantorel::testing {

// One open handle on a software authenticator, speaking CTAPHID as a USB authenticator does:
// 64-byte reports (written with a leading report id), an INIT on the broadcast channel that
// allocates a channel, messages split into an initialisation and continuation packets, and a
// keepalive before the answer to a request that waits for the user.
class CtapHidConnection {
public:
    static constexpr std::size_t REPORT_SIZE = 64;

    explicit CtapHidConnection(SoftAuthenticator& authenticator);

    // A 65-byte output report: report id, then 64 bytes. Returns the bytes taken, -1 on error.
    int write(const unsigned char* report, std::size_t length);
    // The next 64-byte input report; -1 when there is none.
    int read(unsigned char* report, std::size_t length);

private:
    using Channel = std::array<std::uint8_t, 4>;
    using Packet = std::array<std::uint8_t, REPORT_SIZE>;

    void receivePacket(const Packet& packet);
    void dispatch(const Channel& channel, std::uint8_t command, const Bytes& payload);
    void queueMessage(const Channel& channel, std::uint8_t command, const Bytes& payload);

    SoftAuthenticator& m_authenticator;
    Channel m_allocated{};
    bool m_hasChannel = false;
    // The message being received.
    Channel m_channel{};
    std::uint8_t m_command = 0;
    std::size_t m_expected = 0;
    std::uint8_t m_nextSequence = 0;
    Bytes m_message;
    bool m_receiving = false;
    std::deque<Packet> m_outgoing;
};

}  // namespace vantorel::testing
