#pragma once

#include <cstddef>
#include <string>

// What a later start says to the running client over the single-instance socket: the launch
// link as one line ended by "\n", nothing else. The answer is one line too: "OK" when the
// running client started the link's run, "BUSY" when a signing run is in progress, "REJECTED"
// for a line that is no link the client would start, and "REFUSED" when the client is closing:
// only then is the link the later start's own to run.
namespace LaunchMessage {

// A link, its line end included, is never longer than this: a link of the service is well
// under 2 KiB, and nothing a peer sends may make the client buffer more.
constexpr std::size_t MAX_LINE_BYTES = 8192;
// An answer line with its end.
constexpr std::size_t MAX_ANSWER_BYTES = 16;

extern const char* const TAKEN;
extern const char* const BUSY;
extern const char* const REJECTED;
extern const char* const REFUSED;

// The link as it goes on the wire; false when it cannot be sent as one line (empty, too long,
// or holding a control character).
bool Frame(const std::string& link, std::string& frame);

}  // namespace LaunchMessage

// Reads one line from bytes that arrive in pieces of any size. The line is complete at its
// "\n"; it is refused at the first control character or once it exceeds the cap without an
// end. Bytes after the line end are ignored.
class LaunchMessageReader
{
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
