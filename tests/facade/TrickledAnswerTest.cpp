// cpprest's U() macro would clash with GoogleTest's template parameters.
#define _TURN_OFF_PLATFORM_STRING

#include "FacadeTest.h"

#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>

#include <chrono>
#include <future>
#include <string>

using vantorel::testing::TrickledJsonAnswer;

using TrickledAnswerTest = FacadeTest;

// Every piece of the answer starts the timeout again; the call ends all the same, and the user
// reads what a timed-out call says.
TEST_F(TrickledAnswerTest, EndsWithTheTimeoutsError)
{
    constexpr auto TIMEOUT = std::chrono::seconds(1);
    // Pauses between the body's bytes: well within the timeout, and well beyond it.
    constexpr int TRICKLE_PAUSE_MS = 200;
    constexpr int STALL_PAUSE_MS = 5000;
    // The request's total bound (ten timeouts here) and a wide margin for a busy machine.
    constexpr auto CALL_LIMIT = std::chrono::seconds(120);
    constexpr auto CANCEL_LIMIT = std::chrono::seconds(20);
    web::http::client::http_client_config settings;
    settings.set_timeout(TIMEOUT);
    api.configuration->setHttpConfig(settings);
    server.script("POST", sessionPath("accept"), {TrickledJsonAnswer(true, STALL_PAUSE_MS)});
    const std::string timedOut = messageOf([this] { api.AcceptForSigning(TOKEN); });
    server.script("POST", sessionPath("accept"), {TrickledJsonAnswer(true, TRICKLE_PAUSE_MS)});

    auto accepting =
        std::async(std::launch::async, [this] { return messageOf([this] { api.AcceptForSigning(TOKEN); }); });
    if (accepting.wait_for(CALL_LIMIT) != std::future_status::ready) {
        api.CancelCalls();
        ASSERT_EQ(std::future_status::ready, accepting.wait_for(CANCEL_LIMIT));
        FAIL() << "the call had not ended after " << CALL_LIMIT.count() << " s";
    }

    EXPECT_EQ(accepting.get(), timedOut);
}
