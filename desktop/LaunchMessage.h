#pragma once

#include <cstddef>
#include <string>

// What a later start says to the running client over the single-instance socket: the launch
// link as one line ended by "\n", nothing else. The answer is one line too: "OK" when the
// running client started the link's run, "BUSY" when a signing run is in progress,
// "WITHDRAWN" when the window did not take the link in time (no run is in progress: it may be
// opened again at once), "REJECTED" for a line that is no link the client would start, and
// "REFUSED" when the client is closing: only then is the link the later start's own to run.
namespace LaunchMessage {

// A link, its line end included, is never longer than this: a link of the service is well
// under 2 KiB, and nothing a peer sends may make the client buffer more.
constexpr std::size_t MAX_LINE_BYTES = 8192;
// An answer line with its end.
constexpr std::size_t MAX_ANSWER_BYTES = 16;

extern const char* const TAKEN;
extern const char* const BUSY;
extern const char* const WITHDRAWN;
extern const char* const REJECTED;
extern const char* const REFUSED;

// The link as it goes on the wire; false when it cannot be sent as one line (empty, too long,
// or holding a control character).
bool Frame(const std::string& link, std::string& frame);

// True for a byte that has no place in a link, which is printable text: a control character
// (NUL, line breaks, escapes, DEL). A line end is the only control character on the wire.
bool IsControl(char character);

}  // namespace LaunchMessage
