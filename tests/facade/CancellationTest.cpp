// cpprest's U() macro would clash with GoogleTest's template parameters.
#define _TURN_OFF_PLATFORM_STRING

#include "FacadeTest.h"

#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>
#include <pplx/pplxtasks.h>

#include <chrono>
#include <future>
#include <thread>
#include <typeinfo>

using CancellationTest = FacadeTest;

TEST_F(CancellationTest, CancellingEndsTheCallInFlightAtOnce)
{
    // Neither the time-out nor the answer (a success) can end the call before the cancellation.
    web::http::client::http_client_config settings;
    settings.set_timeout(std::chrono::minutes(10));
    api.configuration->setHttpConfig(settings);
    vantorel::testing::ScriptedResponse late = jsonAnswer("{}");
    late.delayMs = 120000;
    server.script("POST", sessionPath("accept"), {late});

    auto accepting = std::async(std::launch::async, [this] { api.AcceptForSigning(TOKEN); });
    const auto arrivalLimit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.requests().empty() && std::chrono::steady_clock::now() < arrivalLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(1u, server.requests().size());

    api.CancelCalls();

    EXPECT_THROW(accepting.get(), pplx::task_canceled);
}

TEST_F(CancellationTest, NothingIsSentOnceCancelled)
{
    api.CancelCalls();

    for (const RoadOperation& operation : roadOperations()) {
        SCOPED_TRACE(operation.name);
        try {
            operation.call(api);
            ADD_FAILURE() << "the call went through";
        } catch (const pplx::task_canceled&) {
            EXPECT_NE("GetUpdateUrl", operation.name);
        } catch (const std::exception& error) {
            // The update query hides every failure that is neither an answer nor a connection.
            EXPECT_EQ("GetUpdateUrl", operation.name);
            EXPECT_TRUE(typeid(error) == typeid(std::exception)) << error.what();
        }
    }
    EXPECT_TRUE(server.requests().empty());
}
