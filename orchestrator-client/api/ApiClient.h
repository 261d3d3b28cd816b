#pragma once

#include "api/ApiConfiguration.h"
#include "model/HttpContent.h"
#include "model/IHttpBody.h"

#include <cpprest/http_msg.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orchestrator {
namespace api {

// Sends one fully described request to the configured base URL and returns the pending response.
class ApiClient
{
public:
    using ResponseHandlerType = std::function<void(web::http::status_code, const web::http::http_headers&)>;

    // No answer of the service comes near this size: a larger body is refused once this many
    // bytes have arrived, and the rest is not read.
    static constexpr std::size_t MAX_ANSWER_BYTES = 4 * 1024 * 1024;

    // The configuration must not be null.
    explicit ApiClient(std::shared_ptr<const ApiConfiguration> configuration);
    virtual ~ApiClient() = default;

    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    const ResponseHandlerType& getResponseHandler() const;
    // Not to be called while requests run: the handler is read on the task threads.
    void setResponseHandler(const ResponseHandlerType& responseHandler);

    // Requests sent from now on carry the token: cancelling it ends them, and their tasks, at once.
    void setCancellationToken(const pplx::cancellation_token& token);

    std::shared_ptr<const ApiConfiguration> getConfiguration() const;
    void setConfiguration(std::shared_ptr<const ApiConfiguration> configuration);

    static std::string parameterToString(const std::string& value);
    // Exact match for string literals: a pointer converts to bool ahead of std::string, so text
    // must not depend on which other overloads exist. A null pointer is refused.
    static std::string parameterToString(const char* value);
    static std::string parameterToString(int32_t value);
    static std::string parameterToString(int64_t value);
    static std::string parameterToString(float value);
    static std::string parameterToString(double value);
    static std::string parameterToString(const utility::datetime& value);

    // Throws ApiException 400 for a bad combination of body, form and file parameters.
    // Transport failures complete the task with web::http::http_exception. Redirects are not
    // followed; a 1xx or 3xx answer completes the task with an ApiException of that status
    // (after the response handler has seen it), so it can never pass as success. A body of more
    // than MAX_ANSWER_BYTES makes every reading of it fail with ApiException 500. A request that
    // has not ended, its answer's body included, within RequestBound::forTimeout of the
    // configured timeout fails as a timed-out one (RequestBound).
    pplx::task<web::http::http_response> callApi(
        const std::string& path, const std::string& method, const std::map<std::string, std::string>& queryParams,
        const std::shared_ptr<model::IHttpBody> postBody, const std::map<std::string, std::string>& headerParams,
        const std::map<std::string, std::string>& formParams,
        const std::map<std::string, std::shared_ptr<model::HttpContent>>& fileParams,
        const std::string& contentType) const;

private:
    ResponseHandlerType m_responseHandler;
    std::shared_ptr<const ApiConfiguration> m_configuration;
    pplx::cancellation_token m_cancellationToken = pplx::cancellation_token::none();
};

} // namespace api
} // namespace orchestrator
