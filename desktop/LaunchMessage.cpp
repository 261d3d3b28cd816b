#include "LaunchMessage.h"

namespace {

// A link is printable text: control characters (NUL, line breaks, escapes, DEL) have no
// place in it, and a line end is the only control character on the wire.
bool IsControl(char character)
{
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

namespace LaunchMessage {

const char* const TAKEN = "OK";
const char* const BUSY = "BUSY";
const char* const REJECTED = "REJECTED";
const char* const REFUSED = "REFUSED";

bool Frame(const std::string& link, std::string& frame)
{
    if (link.empty() || link.size() + 1 > MAX_LINE_BYTES) {
        return false;
    }
    for (const char character : link) {
        if (IsControl(character)) {
            return false;
        }
    }
    frame = link + '\n';
    return true;
}

}  // namespace LaunchMessage

LaunchMessageReader::LaunchMessageReader(std::size_t maxLineBytes) : m_maxLineBytes(maxLineBytes)
{
}

LaunchMessageReader::State LaunchMessageReader::Feed(const char* data, std::size_t size)
{
    for (std::size_t at = 0; at < size && m_state == State::Reading; ++at) {
        const char character = data[at];
        if (character == '\n') {
            m_state = m_line.empty() ? State::Malformed : State::Complete;
        } else if (IsControl(character)) {
            m_state = State::Malformed;
        } else if (m_line.size() + 2 > m_maxLineBytes) {
            // This byte and the line end still to come would pass the cap.
            m_state = State::TooLong;
        } else {
            m_line += character;
        }
    }
    return m_state;
}
