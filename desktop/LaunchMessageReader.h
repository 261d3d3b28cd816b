#pragma once

#include "LaunchMessage.h"

#include <cstddef>
#include <string>

// Reads one line from bytes that arrive in pieces of any size. The line is complete at its
// "\n"; it is refused at the first control character or once it exceeds the cap without an
// end. Bytes after the line end are ignored.
class LaunchMessageReader {
public:
    enum class State { Reading, Complete, Malformed, TooLong };

    explicit LaunchMessageReader(std::size_t maxLineBytes = LaunchMessage::MAX_LINE_BYTES);

    // Takes the next bytes; once the state is no longer Reading, further bytes change nothing.
    State Feed(const char* data, std::size_t size);

    State GetState() const { return m_state; }
    // The line without its end; meaningful once the state is Complete.
    const std::string& Line() const { return m_line; }

private:
    std::size_t m_maxLineBytes;
    std::string m_line;
    State m_state = State::Reading;
};
