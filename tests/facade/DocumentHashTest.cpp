#include "CapturedLog.h"
#include "FacadeTest.h"

#include <wx/base64.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<unsigned char> bytesCounting(std::size_t count, unsigned char first)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t index = 0; index < count; ++index) {
        bytes[index] = static_cast<unsigned char>(first + index);
    }
    return bytes;
}

std::string base64(const std::vector<unsigned char>& bytes)
{
    return std::string(wxBase64Encode(bytes.data(), bytes.size()).utf8_str());
}

std::string hashAnswer(const std::string& data)
{
    return "{\"data\":\"" + data + "\"}";
}

// The same bytes with the two unused bits of the last group set: a second text for one hash.
std::string withUnusedBitsSet(const std::string& canonical)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = canonical;
    const std::size_t last = text.find('=') - 1;
    text[last] = alphabet[alphabet.find(text[last]) | 3u];
    return text;
}

struct RefusedHash {
    std::string why;
    std::string json;
};

}  // namespace

class DocumentHashTest : public FacadeTest {
protected:
    void answerHash(const std::string& json)
    {
        server.reset();
        server.script("GET", sessionPath("download-document"), {jsonAnswer(json)});
    }
};

TEST_F(DocumentHashTest, ThirtyTwoBytesComeBackExactly)
{
    const std::vector<unsigned char> hash = bytesCounting(32, 0xE0);
    answerHash(hashAnswer(base64(hash)));
    CapturedLog log;

    const auto received = api.GetDocumentHash(TOKEN);

    ASSERT_NE(received, nullptr);
    EXPECT_EQ(*received, hash);
    EXPECT_TRUE(log.contains(wxLOG_Debug, "Signing hash " + base64(hash)));
}

// The hash is signed as it stands, so anything that is not exactly 32 strictly encoded bytes
// is refused instead of being padded with zeros or cut short.
TEST_F(DocumentHashTest, AnythingButThirtyTwoStrictlyEncodedBytesIsRefused)
{
    const std::string valid = base64(bytesCounting(32, 0xF0));  // contains "+" and "/"
    std::string urlAlphabet = valid;
    std::replace(urlAlphabet.begin(), urlAlphabet.end(), '+', '-');
    std::replace(urlAlphabet.begin(), urlAlphabet.end(), '/', '_');
    ASSERT_NE(urlAlphabet, valid);

    const RefusedHash cases[] = {
        {"31 bytes", hashAnswer(base64(bytesCounting(31, 1)))},
        {"33 bytes", hashAnswer(base64(bytesCounting(33, 1)))},
        {"64 bytes", hashAnswer(base64(bytesCounting(64, 1)))},
        {"empty text", hashAnswer("")},
        {"no data", "{}"},
        {"null data", "{\"data\":null}"},
        {"data not a text", "{\"data\":12345}"},
        {"trailing line break", hashAnswer(valid + "\\n")},
        {"blank inside", hashAnswer(valid.substr(0, 20) + " " + valid.substr(20))},
        {"character outside the alphabet", hashAnswer("*" + valid.substr(1))},
        {"base64url alphabet", hashAnswer(urlAlphabet)},
        {"text after the padding", hashAnswer(valid + "AAAA")},
        {"padding missing", hashAnswer(valid.substr(0, valid.size() - 1))},
        {"unused bits set in the last group", hashAnswer(withUnusedBitsSet(valid))},
    };

    CapturedLog log;
    for (const RefusedHash& row : cases) {
        SCOPED_TRACE(row.why);
        answerHash(row.json);
        EXPECT_EQ(messageOf([&] { api.GetDocumentHash(TOKEN); }),
                  "The document hash received from the server is not valid.");
    }
    // What the server sent instead of a hash does not reach the log.
    EXPECT_FALSE(log.mentions("Signing hash"));
}

// A server that sends without end gets an answer-level failure, not the client's memory.
TEST_F(DocumentHashTest, EndlessAnswerIsRefusedAsAFailedAnswer)
{
    vantorel::testing::ScriptedResponse endless = jsonAnswer("");
    endless.streamBytes = 512ull * 1024 * 1024;
    server.reset();
    server.script("GET", sessionPath("download-document"), {endless});

    const std::string message = messageOf([&] { api.GetDocumentHash(TOKEN); });

    EXPECT_EQ(message.rfind("API error: ", 0), 0u) << message;
    EXPECT_NE(message.find("larger than"), std::string::npos) << message;
}
