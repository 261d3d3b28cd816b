/*
 * Checks that a pending SignatureSessionControllerApi call lives on after its endpoint and
 * ApiClient are released, and that a connection closed without an answer ends the task with a
 * cpprest http_exception rather than an ApiException. Both tests script the server from the
 * EndpointTest fixture.
 */
#include "EndpointTest.h"

#include <memory>
#include <mutex>
#include <vector>

#include <cpprest/http_msg.h>

#include "api/SignatureSessionControllerApi.h"

namespace orchestrator::api::testing {
namespace {

TEST_F(EndpointTest, CallerMayDropEndpointAndClientBeforeTheAnswerArrives)
{
    ScriptedResponse slow = json(200, R"({"sessionId":"s-1"})");
    // The 300 ms delay keeps the task pending while endpoint and client are released below.
    slow.delayMs = 300;
    server.script("GET", "/api/v1/signature-sessions/abc/ready-for-signing", {slow});
    // Shared pointers captured by value keep the list and its mutex alive inside the handler after
    // the test's own client is gone.
    auto statuses = std::make_shared<std::vector<unsigned short>>();
    auto statusesMutex = std::make_shared<std::mutex>();
    auto ownClient = std::make_shared<ApiClient>(configuration);
    ownClient->setResponseHandler(
        [statuses, statusesMutex](web::http::status_code status, const web::http::http_headers&) {
            std::lock_guard<std::mutex> lock(*statusesMutex);
            statuses->push_back(status);
        });
    auto endpoint = std::make_shared<SignatureSessionControllerApi>(ownClient);

    auto task = endpoint->readyForSigning("abc");
    // Released before get(), so the answer arrives with only the task holding whatever the call
    // still needs.
    endpoint.reset();
    ownClient.reset();
    const auto ready = task.get();

    EXPECT_EQ(ready->getSessionId(), "s-1");
    std::lock_guard<std::mutex> lock(*statusesMutex);
    // Exactly one 200 shows the handler of the released client still ran once.
    EXPECT_EQ(*statuses, std::vector<unsigned short>{200});
}

TEST_F(EndpointTest, ConnectionClosedWithoutAnswerFailsWithTheTransportError)
{
    ScriptedResponse dropped;
    dropped.drop = true;
    server.script("POST", "/api/v1/signature-sessions/abc/accept", {dropped});

    auto task = SignatureSessionControllerApi(client).acceptSignature("abc");

    try {
        task.get();
        ADD_FAILURE() << "the task completed without an answer";
    } catch (const ApiException& exception) {
        ADD_FAILURE() << "transport failure reported as ApiException: " << exception.what();
    } catch (const web::http::http_exception&) {
    }
    // No answer reached the fixture's handler, so none was recorded.
    EXPECT_TRUE(seenAnswers().empty());
}

}  // namespace
}  // namespace orchestrator::api::testing
