#include "StandinClientTest.h"

#include "api/ApiException.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

using orchestrator::api::ApiClient;
using orchestrator::api::ApiException;
using vantorel::testing::ScriptedResponse;
using vantorel::testing::StreamedAnswer;

namespace {

ScriptedResponse streamed(std::uint64_t bytes, bool chunked)
{
    ScriptedResponse answer;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.streamBytes = bytes;
    answer.chunked = chunked;
    return answer;
}

struct AnswerShape
{
    const char* name;
    bool chunked;
};

const AnswerShape SHAPES[] = {{"declared length", false}, {"chunked", true}};

} // namespace

class AnswerSizeTest : public StandinClientTest
{
protected:
    // The body of a GET of /big as the client reads it.
    std::string readBody() { return send("/big", "GET").get().extract_string(true).get(); }

    // The stand-in's record of the one streamed answer, once it has ended.
    StreamedAnswer endedStream() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.streams().empty() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto streams = server.streams();
        if (streams.size() != 1)
        {
            ADD_FAILURE() << "expected one ended stream, the stand-in reports " << streams.size();
            return {};
        }
        return streams.front();
    }
};

TEST_F(AnswerSizeTest, AnswerOfTheLimitIsReadWhole)
{
    for (const AnswerShape& shape : SHAPES)
    {
        SCOPED_TRACE(shape.name);
        server.reset();
        server.script("GET", "/big", {streamed(ApiClient::MAX_ANSWER_BYTES, shape.chunked)});

        EXPECT_EQ(readBody().size(), ApiClient::MAX_ANSWER_BYTES);
    }
}

TEST_F(AnswerSizeTest, OneByteMoreIsRefused)
{
    for (const AnswerShape& shape : SHAPES)
    {
        SCOPED_TRACE(shape.name);
        server.reset();
        server.script("GET", "/big", {streamed(ApiClient::MAX_ANSWER_BYTES + 1, shape.chunked)});

        try
        {
            readBody();
            ADD_FAILURE() << "an oversized answer was read";
        }
        catch (const ApiException& error)
        {
            EXPECT_EQ(error.error_code().value(), 500);
            EXPECT_EQ(std::string(error.what()), "ApiClient->callApi: answer refused, it is larger than " +
                                                     std::to_string(ApiClient::MAX_ANSWER_BYTES) + " bytes");
        }
    }
}

// A server that keeps sending must not take the client's memory with it: the client stops
// reading at the limit and drops the connection.
TEST_F(AnswerSizeTest, HugeAnswerIsRefusedWithoutReadingTheRest)
{
    const std::uint64_t huge = 512ull * 1024 * 1024;
    for (const AnswerShape& shape : SHAPES)
    {
        SCOPED_TRACE(shape.name);
        server.reset();
        server.script("GET", "/big", {streamed(huge, shape.chunked)});

        EXPECT_THROW(readBody(), ApiException);

        const StreamedAnswer stream = endedStream();
        EXPECT_FALSE(stream.complete);
        // What the client read, plus what the sockets on both sides still held when it hung up.
        EXPECT_LT(stream.sent, 64ull * 1024 * 1024);
    }
}
