// The first byte is the output capacity, the rest the text. Whatever the input: no access
// outside the buffers, and the decoder's answer is consistent: an accepted text is the
// canonical encoding of what it decoded to, bare or padded with "=" to a whole group of four,
// a too-small buffer reports the full length, and a refused text writes nothing.
#include "FuzzInput.h"
#include "webauthn.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

void checkRoundTrip(const char* text, std::size_t textLength, const std::uint8_t* bytes, std::size_t byteCount)
{
    std::vector<char> encoded(textLength + 1);
    std::size_t encodedLength = encoded.size();
    check(webauthn_base64_url_encode(bytes, byteCount, encoded.data(), &encodedLength) == 0);
    check(encodedLength <= textLength && std::memcmp(encoded.data(), text, encodedLength) == 0);
    const std::string_view padding(text + encodedLength, textLength - encodedLength);
    const std::size_t completingGroup = (4 - encodedLength % 4) % 4;
    check(padding.empty() || padding == std::string_view("==", completingGroup));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t capacity = data[0];
    // The text ends where its allocation ends, so an overread shows; the byte before it keeps
    // an empty text from being a null pointer.
    const std::vector<char> storage(data, data + size);
    const std::string_view text(storage.data() + 1, size - 1);
    std::vector<std::uint8_t> output(capacity + 1, 0xA5);
    std::size_t length = capacity;
    const int result = webauthn_base64_url_decode(text.data(), text.size(), output.data(), &length);
    check(output[capacity] == 0xA5);
    if (result == 0) {
        check(length <= capacity);
        checkRoundTrip(text.data(), text.size(), output.data(), length);
        return 0;
    }
    if (length == 0) {
        check(std::vector<std::uint8_t>(output.begin(), output.end() - 1) == std::vector<std::uint8_t>(capacity, 0xA5));
        return 0;
    }
    check(length > capacity);
    std::vector<std::uint8_t> enough(length);
    std::size_t fullLength = length;
    check(webauthn_base64_url_decode(text.data(), text.size(), enough.data(), &fullLength) == 0);
    check(fullLength == length && std::memcmp(enough.data(), output.data(), capacity) == 0);
    checkRoundTrip(text.data(), text.size(), enough.data(), fullLength);
    return 0;
}
