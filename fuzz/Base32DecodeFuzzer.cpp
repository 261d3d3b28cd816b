// A base32 secret as a user or a provisioning file gives it. The first byte is the output
// capacity, the rest the text (a zero byte ends it, as in C). Whatever the text: nothing is
// written past the capacity, and a smaller output receives a prefix of what a large one does.
#include "Base32.h"
#include "FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr unsigned char GUARD = 0xA5;

struct Decoded {
    int result;
    std::vector<unsigned char> bytes;
};

Decoded decode(const std::string& text, std::size_t capacity)
{
    std::vector<unsigned char> out(capacity + 1, GUARD);
    const int result = base32_decode(text.c_str(), out.data(), capacity);
    fuzz::check(out[capacity] == GUARD);
    fuzz::check(result >= -1 && result <= static_cast<int>(capacity));
    if (result >= 0 && static_cast<std::size_t>(result) < capacity) {
        fuzz::check(out[static_cast<std::size_t>(result)] == 0);
    }
    out.resize(capacity);
    return {result, out};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::size_t capacity = input.byte();
    const std::string text = input.rest();

    const Decoded whole = decode(text, text.size());
    if (whole.result < 0) {
        return 0;
    }
    const Decoded part = decode(text, capacity);
    const std::size_t expected = std::min(capacity, static_cast<std::size_t>(whole.result));
    fuzz::check(part.result == static_cast<int>(expected));
    fuzz::check(std::equal(part.bytes.begin(), part.bytes.begin() + static_cast<std::ptrdiff_t>(expected),
                           whole.bytes.begin()));
    return 0;
}
