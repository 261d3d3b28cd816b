/*
 * Defines the answer words and the check that turns a link into its wire line.
 */
#include "LaunchMessage.h"

namespace LaunchMessage {

const char* const TAKEN = "OK";
const char* const BUSY = "BUSY";
const char* const WITHDRAWN = "WITHDRAWN";
const char* const REJECTED = "REJECTED";
const char* const REFUSED = "REFUSED";

bool IsControl(char character)
{
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
}

bool Frame(const std::string& link, std::string& frame)
{
    // The line end counts against the cap: a link of 8191 bytes frames to exactly MAX_LINE_BYTES,
    // one of 8192 is refused.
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
