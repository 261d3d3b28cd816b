/*
 * Feeds the bytes one at a time into the line until the state leaves Reading, which stops the loop
 * so later bytes are ignored.
 */
#include "LaunchMessageReader.h"

LaunchMessageReader::LaunchMessageReader(std::size_t maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

LaunchMessageReader::State LaunchMessageReader::Feed(const char* data, std::size_t size)
{
    for (std::size_t at = 0; at < size && m_state == State::Reading; ++at) {
        const char character = data[at];
        if (character == '\n') {
            // A line end with nothing before it is malformed: an empty link is never complete.
            m_state = m_line.empty() ? State::Malformed : State::Complete;
        } else if (LaunchMessage::IsControl(character)) {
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
