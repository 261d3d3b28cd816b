// cpprest's U() macro would clash with GoogleTest's template parameters.
#define _TURN_OFF_PLATFORM_STRING

#include "FacadeTest.h"

#include "api/ApiConfiguration.h"
#include "api/HttpRuntime.h"

#include <cpprest/http_client.h>
#include <pplx/pplxtasks.h>
#include <pplx/threadpool.h>

#include <chrono>
#include <future>
#include <string>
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

// While an answer arrives, the TLS stream starts its next read on the socket from the library's
// thread; the socket that a cancellation closes must never be closed under such a read. Every
// round cancels at another moment of the exchange (the handshake, the request, the answer).
TEST_F(CancellationTest, CancellingAtAnyMomentOfAnArrivingAnswerEndsTheCall)
{
    constexpr int ROUNDS = 400;
    constexpr int MOMENTS = 200;
    constexpr auto MOMENT_STEP = std::chrono::microseconds(500);
    constexpr auto CALL_LIMIT = std::chrono::seconds(20);
    vantorel::testing::ScriptedResponse endless;
    endless.streamBytes = 512ull * 1024 * 1024;
    server.script("POST", sessionPath("accept"), {endless});

    int cancelled = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        VantorelApiHelper facade;
        facade.SetBaseURL(server.baseUrl());
        facade.authorization = BEARER;
        auto accepting = std::async(std::launch::async, [&facade] { facade.AcceptForSigning(TOKEN); });
        std::this_thread::sleep_for(MOMENT_STEP * (round % MOMENTS));
        facade.CancelCalls();
        ASSERT_EQ(std::future_status::ready, accepting.wait_for(CALL_LIMIT));
        try {
            accepting.get();
            ADD_FAILURE() << "an answer beyond the size limit was accepted";
        } catch (const pplx::task_canceled&) {
            ++cancelled;
        } catch (const msg_exception&) {
            // The answer passed its size limit before the cancellation came.
        }
    }
    EXPECT_GT(cancelled, 0);
}

TEST(HttpRuntimeTest, CancelsOnTheTaskPoolsThread)
{
    constexpr auto LIMIT = std::chrono::seconds(20);
    orchestrator::api::HttpRuntime::prepare();
    std::promise<std::thread::id> poolThread;
    crossplat::threadpool::shared_instance().service().post(
        [&poolThread] { poolThread.set_value(std::this_thread::get_id()); });
    std::future<std::thread::id> pool = poolThread.get_future();
    ASSERT_EQ(std::future_status::ready, pool.wait_for(LIMIT));

    pplx::cancellation_token_source source;
    std::promise<std::thread::id> cancelledOn;
    const auto registration =
        source.get_token().register_callback([&cancelledOn] { cancelledOn.set_value(std::this_thread::get_id()); });
    orchestrator::api::HttpRuntime::cancel(source);
    std::future<std::thread::id> cancelled = cancelledOn.get_future();
    ASSERT_EQ(std::future_status::ready, cancelled.wait_for(LIMIT));

    EXPECT_EQ(pool.get(), cancelled.get());
    source.get_token().deregister_callback(registration);
}
