// Endpoint calls on a task pool of a single thread. The answer's body is read on that thread
// too, so a continuation that waited for another task there would wait for itself and the
// call would never finish: every stage has to chain its tasks instead.
#include "EndpointTest.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>

#include "api/SignatureSessionControllerApi.h"

namespace orchestrator::api::testing {
namespace {

using OneThreadPoolTest = EndpointTest;

// Far beyond a call on loopback; reached only when the pool thread is stuck.
constexpr std::chrono::seconds CALL_LIMIT(60);

// Runs the call's task to its end on the pool and rethrows its failure on this thread.
void finishWithinLimit(const std::function<pplx::task<void>()>& start)
{
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> outcome = finished->get_future();
    start().then([finished](pplx::task<void> call) {
        try {
            call.get();
            finished->set_value();
        } catch (...) {
            finished->set_exception(std::current_exception());
        }
    });
    ASSERT_EQ(outcome.wait_for(CALL_LIMIT), std::future_status::ready)
        << "the call did not finish: a continuation blocks the only pool thread";
    outcome.get();
}

ScriptedResponse answer(int status, std::string contentType, std::string body)
{
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", std::move(contentType)}};
    response.body = std::move(body);
    return response;
}

struct FailingAnswerCase {
    std::string name;
    ScriptedResponse response;
    int expectedCode;
};

void PrintTo(const FailingAnswerCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

std::string caseName(const ::testing::TestParamInfo<FailingAnswerCase>& testCase)
{
    return testCase.param.name;
}

class OneThreadPoolFailureTest : public OneThreadPoolTest, public ::testing::WithParamInterface<FailingAnswerCase> {};

TEST_P(OneThreadPoolFailureTest, FailsWithTheAnswersBody)
{
    server.script("GET", "/api/v1/signature-sessions/abc/ready-for-signing", {GetParam().response});

    const ApiException exception = apiExceptionOf([&] {
        finishWithinLimit([&] {
            return SignatureSessionControllerApi(client).readyForSigning("abc").then(
                [](std::shared_ptr<model::SessionReadyForSigningResource>) {});
        });
    });

    EXPECT_EQ(exception.error_code().value(), GetParam().expectedCode);
    EXPECT_EQ(contentOf(exception), GetParam().response.body);
}

INSTANTIATE_TEST_SUITE_P(
    AnswerFailures, OneThreadPoolFailureTest,
    ::testing::Values(FailingAnswerCase{"FailedStatus", answer(404, "text/plain", "document not ready"), 404},
                      FailingAnswerCase{"UnexpectedContentType", answer(200, "text/html", "<html></html>"), 500},
                      FailingAnswerCase{"Redirect", answer(302, "text/plain", "moved"), 302}),
    caseName);

TEST_F(OneThreadPoolTest, ResourceArrives)
{
    server.script("GET", "/api/v1/signature-sessions/abc/download-document", {json(200, R"({"data":"3q2+7w=="})")});
    std::shared_ptr<model::BinaryResource> hash;

    finishWithinLimit([&] {
        return SignatureSessionControllerApi(client).downloadDocumentHash("abc").then(
            [&hash](std::shared_ptr<model::BinaryResource> result) { hash = std::move(result); });
    });

    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->getData(), "3q2+7w==");
}

}  // namespace
}  // namespace orchestrator::api::testing
