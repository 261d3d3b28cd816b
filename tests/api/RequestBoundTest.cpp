#include "StandinClientTest.h"

#include "api/HttpRuntime.h"
#include "api/RequestBound.h"

#include <cpprest/http_client.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <typeinfo>

using orchestrator::api::HttpRuntime;
using orchestrator::api::RequestBound;
using vantorel::testing::TrickledJsonAnswer;

namespace {

constexpr auto TIMEOUT = std::chrono::milliseconds(500);
// Pauses between the body's bytes: well within the timeout, and well beyond it.
constexpr int TRICKLE_PAUSE_MS = 100;
constexpr int STALL_PAUSE_MS = 3000;
// The bound and a wide margin for a busy machine: a request still open then would never end.
constexpr auto CALL_LIMIT = std::chrono::seconds(60);
constexpr auto CANCEL_LIMIT = std::chrono::seconds(20);

struct BodyShape
{
    const char* name;
    bool chunked;
};

const BodyShape BODY_SHAPES[] = {{"chunked", true}, {"declared length", false}};

// How reading an answer failed, as far as its reader can tell.
struct Failure
{
    std::string type;
    std::error_code code;
    std::string text;

    bool operator==(const Failure& other) const
    {
        return type == other.type && code == other.code && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Failure& failure)
{
    return out << failure.type << " (" << failure.code.category().name() << " " << failure.code.value() << ") '"
               << failure.text << "'";
}

Failure describe(const pplx::task<std::string>& reading)
{
    try
    {
        reading.get();
        return {"no failure", {}, ""};
    }
    catch (const web::http::http_exception& error)
    {
        return {typeid(error).name(), error.error_code(), error.what()};
    }
    catch (const std::exception& error)
    {
        return {typeid(error).name(), {}, error.what()};
    }
}

} // namespace

class RequestBoundTest : public StandinClientTest
{
protected:
    RequestBoundTest()
    {
        web::http::client::http_client_config settings;
        settings.set_timeout(TIMEOUT);
        // A body of declared length is then read a byte at a time as well, and the timeout
        // starts again with every byte, as it does with every piece of a chunked body.
        settings.set_chunksize(1);
        configuration->setHttpConfig(settings);
    }

    // How reading the body of GET `path` fails, waiting at most CALL_LIMIT for it.
    Failure failureOfReading(const std::string& path)
    {
        pplx::cancellation_token_source cancellation;
        client->setCancellationToken(cancellation.get_token());
        const auto ended = std::make_shared<std::promise<Failure>>();
        std::future<Failure> failure = ended->get_future();
        send(path, "GET")
            .then([](web::http::http_response response) { return response.extract_string(true); })
            .then([ended](pplx::task<std::string> reading) { ended->set_value(describe(reading)); });
        if (failure.wait_for(CALL_LIMIT) != std::future_status::ready)
        {
            HttpRuntime::cancel(cancellation);
            failure.wait_for(CANCEL_LIMIT);
            ADD_FAILURE() << "GET " << path << " had not ended after " << CALL_LIMIT.count() << " s";
            return {};
        }
        return failure.get();
    }
};

// The timeout never ends an answer that keeps arriving; the request's total bound does, and
// the reader cannot tell it from the timeout that ends a stalled answer of the same shape.
TEST_F(RequestBoundTest, TrickledAnswerEndsAsAStalledOneDoes)
{
    for (const BodyShape& shape : BODY_SHAPES)
    {
        SCOPED_TRACE(shape.name);
        server.script("GET", "/stalled", {TrickledJsonAnswer(shape.chunked, STALL_PAUSE_MS)});
        server.script("GET", "/trickled", {TrickledJsonAnswer(shape.chunked, TRICKLE_PAUSE_MS)});

        const Failure timeout = failureOfReading("/stalled");
        EXPECT_EQ(timeout.code, std::errc::timed_out) << timeout;

        EXPECT_EQ(failureOfReading("/trickled"), timeout);
    }
}

TEST(RequestBound, IsTenTimeoutsAndAtMostFiveMinutes)
{
    struct Case
    {
        const char* name;
        std::chrono::microseconds timeout;
        std::chrono::milliseconds bound;
    };
    const Case CASES[] = {
        {"the library's default", web::http::client::http_client_config().timeout<std::chrono::microseconds>(),
         std::chrono::minutes(5)},
        {"short", std::chrono::milliseconds(500), std::chrono::seconds(5)},
        {"long", std::chrono::minutes(10), std::chrono::minutes(5)},
    };
    for (const Case& testCase : CASES)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(RequestBound::forTimeout(testCase.timeout), testCase.bound);
    }
}
