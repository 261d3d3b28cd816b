/*
 * Checks launch links framed as single newline-ended lines. Each table case is fed to
 * LaunchMessageReader once whole and once a byte at a time; both must reach the same state, and a
 * complete one must yield the same line. Frame() must produce what the reader accepts and leave
 * its output alone when it refuses. Every answer constant must fit the shorter answer cap.
 */
#include "LaunchMessage.h"
#include "LaunchMessageReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using State = LaunchMessageReader::State;

const std::string LINK = "vantorel-signer://sign?token=abc&jwt=eyJ.payload.sig&api=https%3A%2F%2Fh";

struct FrameCase {
    const char* name;
    std::string bytes;
    State state;
    std::string line;
};

// Lets the test print a case by its name instead of its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The last three cases set the cap: MAX_LINE_BYTES - 1 bytes before the newline complete, and
// MAX_LINE_BYTES bytes are TooLong, so the line without its newline must stay under the cap.
const FrameCase CASES[] = {
    {"link", LINK + "\n", State::Complete, LINK},
    {"bytes_after_the_line_are_ignored", LINK + "\nsecond line\n", State::Complete, LINK},
    {"no_line_end_yet", LINK, State::Reading, ""},
    {"empty_line", "\n", State::Malformed, ""},
    {"carriage_return", LINK + "\r\n", State::Malformed, ""},
    {"nul_inside", std::string("vantorel-signer://a\0b\n", 22), State::Malformed, ""},
    {"escape_sequence", "\x1b[2J" + LINK + "\n", State::Malformed, ""},
    {"delete_character",
     "a\x7f"
     "b\n",
     State::Malformed, ""},
    // A binary length prefix, as the toolkit's IPC sent it, is no line of text.
    {"binary_length_prefix", std::string("\x01\xff\xff\xff\xff", 5), State::Malformed, ""},
    {"utf8_is_text", "vantorel-signer://s?token=\xc3\xa4&jwt=x\n", State::Complete,
     "vantorel-signer://s?token=\xc3\xa4&jwt=x"},
    {"longest_line", std::string(LaunchMessage::MAX_LINE_BYTES - 1, 'a') + "\n", State::Complete,
     std::string(LaunchMessage::MAX_LINE_BYTES - 1, 'a')},
    {"one_byte_too_long", std::string(LaunchMessage::MAX_LINE_BYTES, 'a') + "\n", State::TooLong, ""},
    // Refused as soon as the cap is passed, without waiting for an end that may never come.
    {"endless", std::string(1 << 20, 'a'), State::TooLong, ""},
};

class LaunchMessageFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LaunchMessageFrames, WholeOrByteByByteGiveTheSameResult)
{
    const FrameCase& c = GetParam();
    LaunchMessageReader whole;
    EXPECT_EQ(c.state, whole.Feed(c.bytes.data(), c.bytes.size()));
    LaunchMessageReader pieces;
    for (const char byte : c.bytes) {
        // Each byte's returned state is ignored; only the state after the last byte counts.
        pieces.Feed(&byte, 1);
    }
    EXPECT_EQ(c.state, pieces.GetState());
    // Even a refused or unfinished read never holds a line at or above the cap.
    EXPECT_LT(whole.Line().size(), LaunchMessage::MAX_LINE_BYTES);
    if (c.state == State::Complete) {
        EXPECT_EQ(c.line, whole.Line());
        EXPECT_EQ(c.line, pieces.Line());
    }
}

// Case names become test names, so they must be identifiers, which is why they use underscores.
INSTANTIATE_TEST_SUITE_P(Table, LaunchMessageFrames, ::testing::ValuesIn(CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LaunchMessage, FrameIsWhatTheReaderTakes)
{
    std::string frame;
    ASSERT_TRUE(LaunchMessage::Frame(LINK, frame));
    EXPECT_EQ(LINK + "\n", frame);
    LaunchMessageReader reader;
    EXPECT_EQ(State::Complete, reader.Feed(frame.data(), frame.size()));
    EXPECT_EQ(LINK, reader.Line());

    const std::string longest(LaunchMessage::MAX_LINE_BYTES - 1, 'a');
    EXPECT_TRUE(LaunchMessage::Frame(longest, frame));
    // The frame is reset after a success so the refusals below can be seen to leave it untouched.
    frame = "unchanged";
    EXPECT_FALSE(LaunchMessage::Frame(longest + "a", frame));
    EXPECT_FALSE(LaunchMessage::Frame("", frame));
    EXPECT_FALSE(LaunchMessage::Frame(LINK + "\nsecond", frame));
    EXPECT_FALSE(LaunchMessage::Frame(std::string("a\0b", 3), frame));
    EXPECT_EQ("unchanged", frame);
}

TEST(LaunchMessage, AnswersAreShortLines)
{
    for (const char* answer : {LaunchMessage::TAKEN, LaunchMessage::BUSY, LaunchMessage::WITHDRAWN,
                               LaunchMessage::REJECTED, LaunchMessage::REFUSED}) {
        SCOPED_TRACE(answer);
        LaunchMessageReader reader(LaunchMessage::MAX_ANSWER_BYTES);
        const std::string line = std::string(answer) + "\n";
        EXPECT_EQ(State::Complete, reader.Feed(line.data(), line.size()));
    }
    LaunchMessageReader reader(LaunchMessage::MAX_ANSWER_BYTES);
    // A hundred bytes with no newline must be TooLong, so the answer cap is below 100.
    const std::string flood(100, 'O');
    EXPECT_EQ(State::TooLong, reader.Feed(flood.data(), flood.size()));
}

}  // namespace
