#include "ObjectIdText.h"

#include <algorithm>

std::string objectIdText(const unsigned char* id, std::size_t length)
{
    if (id == nullptr || length == 0) {
        return std::string();
    }
    const unsigned char* end = id + length;
    if (std::all_of(id, end, [](unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; })) {
        return std::string(id, end);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (const unsigned char* byte = id; byte != end; ++byte) {
        text += digits[*byte >> 4];
        text += digits[*byte & 0x0F];
    }
    return text;
}
