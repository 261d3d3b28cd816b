#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "StandinOrchestrator.h"
#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "api/ApiException.h"

namespace orchestrator::api::testing {

using vantorel::testing::RecordedRequest;
using vantorel::testing::ScriptedResponse;

using Client = std::shared_ptr<const ApiClient>;

// One operation's request as the stand-in should see it, for the tables of request shapes.
struct RequestCase {
    std::string name;
    std::function<void(const Client&)> call;
    std::string method;
    std::string scriptedPath;
    std::string expectedTarget;
    std::string expectedJsonBody;  // empty: the request carries no body
};

inline void PrintTo(const RequestCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// What the client's response handler was shown for one answer.
struct SeenAnswer {
    unsigned short status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
};

// A stand-in orchestrator over HTTPS and a client configured for it, with a response handler
// that records every answer it is shown.
class EndpointTest : public ::testing::Test {
protected:
    EndpointTest();

    // A JSON answer with the given status and body.
    static ScriptedResponse json(int status, std::string body);
    // Runs the call, expects an ApiException and returns it.
    static ApiException apiExceptionOf(const std::function<void()>& call);
    static std::string contentOf(const ApiException& exception);

    std::vector<SeenAnswer> seenAnswers() const;
    // The one request the stand-in recorded.
    RecordedRequest onlyRequest() const;

    vantorel::testing::StandinOrchestrator server;
    std::shared_ptr<ApiConfiguration> configuration;
    std::shared_ptr<ApiClient> client;

private:
    mutable std::mutex m_seenMutex;
    std::vector<SeenAnswer> m_seen;
};

}  // namespace orchestrator::api::testing
