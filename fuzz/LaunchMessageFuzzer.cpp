// The single-instance socket's reader on any bytes, arriving in pieces of any size: it never
// keeps more than the cap, the pieces do not change what it reads, and what it completes is a
// line that a later start could have sent.
#include "FuzzInput.h"
#include "LaunchMessage.h"
#include "LaunchMessageReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzz::check;

LaunchMessageReader readInPieces(const char* bytes, std::size_t size, std::size_t piece, std::size_t cap)
{
    LaunchMessageReader reader(cap);
    for (std::size_t at = 0; at < size; at += piece) {
        reader.Feed(bytes + at, std::min(piece, size - at));
    }
    return reader;
}

void checkReader(const char* bytes, std::size_t size, std::size_t piece, std::size_t cap)
{
    LaunchMessageReader whole(cap);
    whole.Feed(bytes, size);
    const LaunchMessageReader pieces = readInPieces(bytes, size, piece, cap);
    check(whole.GetState() == pieces.GetState());
    check(whole.Line() == pieces.Line());
    check(whole.Line().size() < cap);
    if (whole.GetState() == LaunchMessageReader::State::Complete && cap == LaunchMessage::MAX_LINE_BYTES) {
        std::string frame;
        check(LaunchMessage::Frame(whole.Line(), frame));
        check(frame == whole.Line() + "\n");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the size of the pieces the rest arrives in.
    const std::size_t piece = data[0] % 97u + 1u;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    checkReader(bytes, length, piece, LaunchMessage::MAX_LINE_BYTES);
    checkReader(bytes, length, piece, LaunchMessage::MAX_ANSWER_BYTES);

    // What the sender frames, the reader reads back unchanged.
    const std::string link(bytes, length);
    std::string frame;
    if (LaunchMessage::Frame(link, frame)) {
        LaunchMessageReader reader;
        check(reader.Feed(frame.data(), frame.size()) == LaunchMessageReader::State::Complete);
        check(reader.Line() == link);
    }
    return 0;
}
