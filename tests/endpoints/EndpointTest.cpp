/*
 * Implements the EndpointTest fixture: it points a new ApiClient at the server and installs a
 * response handler that copies each status and header list into m_seen under m_seenMutex. Tests
 * then read those answers through seenAnswers(), check the server's single recorded request with
 * onlyRequest(), and use json() and apiExceptionOf() to script responses and catch failures.
 */
#include "EndpointTest.h"

#include <sstream>
#include <strings.h>

#include <cpprest/http_headers.h>

namespace orchestrator::api::testing {

// Header names are compared case-insensitively and the first match wins; a missing header also
// gives an empty string.
std::string SeenAnswer::header(const std::string& name) const
{
    for (const auto& [headerName, value] : headers) {
        if (strcasecmp(headerName.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return "";
}

EndpointTest::EndpointTest() : configuration(std::make_shared<ApiConfiguration>())
{
    // The base URL and user agent are set before the client is made from this configuration.
    configuration->setBaseUrl(server.baseUrl());
    configuration->setUserAgent("endpoint-tests/1.0");
    client = std::make_shared<ApiClient>(configuration);
    // The handler captures this, so it may only run while the fixture exists; the lock lets
    // answers arrive from another thread while the test reads them.
    client->setResponseHandler([this](web::http::status_code status, const web::http::http_headers& headers) {
        SeenAnswer answer;
        answer.status = status;
        for (const auto& [name, value] : headers) {
            answer.headers.emplace_back(name, value);
        }
        std::lock_guard<std::mutex> lock(m_seenMutex);
        m_seen.push_back(std::move(answer));
    });
}

ScriptedResponse EndpointTest::json(int status, std::string body)
{
    ScriptedResponse response;
    response.status = status;
    // Only a Content-Type header is set; other ScriptedResponse fields keep their defaults.
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

// Any other exception type passes straight through to the test.
ApiException EndpointTest::apiExceptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ApiException& exception) {
        return exception;
    }
    ADD_FAILURE() << "no ApiException was thrown";
    // After the recorded failure, a placeholder is returned so the caller's remaining checks still
    // run.
    return ApiException(0, "none");
}

std::string EndpointTest::contentOf(const ApiException& exception)
{
    const std::shared_ptr<std::istream> content = exception.getContent();
    if (!content) {
        // A null content stream gives this marker text instead of an empty string, so a missing
        // body shows up in failure messages.
        return "<no content>";
    }
    std::ostringstream text;
    text << content->rdbuf();
    return text.str();
}

std::vector<SeenAnswer> EndpointTest::seenAnswers() const
{
    std::lock_guard<std::mutex> lock(m_seenMutex);
    // A copy is returned, so the caller can read it without holding the lock while new answers
    // arrive.
    return m_seen;
}

RecordedRequest EndpointTest::onlyRequest() const
{
    const std::vector<RecordedRequest> requests = server.requests();
    // EXPECT rather than ASSERT so a value can still be returned: an empty default request when
    // nothing was recorded, or the first one when there were several.
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
}

}  // namespace orchestrator::api::testing
