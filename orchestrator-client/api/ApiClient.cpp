/*
 * Turns one call description into a cpprestsdk request and returns the task of its answer. callApi
 * first validates the mix of parameters. It then builds a fresh http_client from a copy of the
 * configured settings with redirects off, picks a body (multipart, raw body, JSON or URL-encoded
 * form), and adds the query, method and user agent. The answer's body is written into a
 * size-limited AnswerBuffer, which is handed back to the response as its body stream. A
 * continuation runs the request bound and turns 1xx and 3xx answers into ApiException failures.
 */
#include "api/ApiClient.h"

#include "api/AnswerBuffer.h"
#include "api/ApiException.h"
#include "api/HttpRuntime.h"
#include "api/RequestBound.h"
#include "model/ModelBase.h"
#include "model/MultipartFormData.h"

#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>

#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace orchestrator {
namespace api {

namespace {

const char* const MULTIPART_CONTENT_TYPE = "multipart/form-data";
const char* const JSON_CONTENT_TYPE = "application/json";

// Formats with a fixed number of decimals in the classic locale, so the decimal separator is a
// point whatever the global locale is; 2.5 with 3 decimals gives "2.500".
std::string toFixed(double value, int decimals)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

void checkArguments(const std::shared_ptr<model::IHttpBody>& postBody,
                    const std::map<std::string, std::string>& formParams,
                    const std::map<std::string, std::shared_ptr<model::HttpContent>>& fileParams,
                    const std::string& contentType)
{
    if (postBody && !formParams.empty())
    {
        throw ApiException(400, "Cannot have body and form params");
    }
    if (postBody && !fileParams.empty())
    {
        throw ApiException(400, "Cannot have body and file params");
    }
    // The content type must equal the bare multipart type; a value that already carries a boundary
    // parameter is refused here.
    if (!fileParams.empty() && contentType != MULTIPART_CONTENT_TYPE)
    {
        throw ApiException(400, "Operations with file parameters must be called with multipart/form-data");
    }
}

void setBodyBytes(web::http::http_request& request, std::string bytes, const std::string& contentType)
{
    // The length is taken before the text is moved into the stream, since the size of a moved-from
    // string cannot be relied on.
    const auto length = static_cast<utility::size64_t>(bytes.size());
    request.set_body(concurrency::streams::bytestream::open_istream(std::move(bytes)), length, contentType);
}

// Form fields are written before files, each group in its map's key order. The content type names
// the boundary the writer used, so the receiver can split the parts again.
void setMultipartBody(web::http::http_request& request, const std::map<std::string, std::string>& formParams,
                      const std::map<std::string, std::shared_ptr<model::HttpContent>>& fileParams)
{
    model::MultipartFormData formData;
    for (const auto& field : formParams)
    {
        formData.add(model::ModelBase::toHttpContent(field.first, field.second, ""));
    }
    for (const auto& file : fileParams)
    {
        formData.add(model::ModelBase::toHttpContent(file.first, file.second));
    }
    std::ostringstream bytes;
    formData.writeTo(bytes);
    setBodyBytes(request, bytes.str(), std::string(MULTIPART_CONTENT_TYPE) + "; boundary=" + formData.getBoundary());
}

// Builds only the query part, without a leading question mark: {a: "1", b: "2"} gives "a=1&b=2",
// with names and values encoded by append_query.
std::string urlEncodedPairs(const std::map<std::string, std::string>& params)
{
    web::uri_builder pairs;
    for (const auto& param : params)
    {
        pairs.append_query(param.first, param.second);
    }
    return pairs.query();
}

void setBody(web::http::http_request& request, const std::shared_ptr<model::IHttpBody>& postBody,
             const std::map<std::string, std::string>& formParams,
             const std::map<std::string, std::shared_ptr<model::HttpContent>>& fileParams,
             const std::string& contentType)
{
    // File parameters take the whole body, form fields included; checkArguments has already ruled
    // out a post body alongside them.
    if (!fileParams.empty())
    {
        setMultipartBody(request, formParams, fileParams);
    }
    else if (postBody)
    {
        std::ostringstream bytes;
        postBody->writeTo(bytes);
        setBodyBytes(request, bytes.str(), contentType);
    }
    else if (formParams.empty())
    {
        return;
    }
    else if (contentType == JSON_CONTENT_TYPE)
    {
        web::json::value fields = web::json::value::object();
        for (const auto& field : formParams)
        {
            fields[field.first] = model::ModelBase::toJson(field.second);
        }
        request.set_body(fields);
    }
    else
    {
        request.set_body(urlEncodedPairs(formParams), "application/x-www-form-urlencoded");
    }
}

bool isRedirectOrInformational(web::http::status_code status)
{
    // Only 1xx and 3xx count: 101 and 302 give true, while 204 and 404 give false, leaving 4xx and
    // 5xx to later checks.
    return status < 200 || (status >= 300 && status < 400);
}

// Redirects are not followed, so such an answer is the end of the call. It must not pass as
// success: the endpoint check fails only statuses of 400 and above.
pplx::task<web::http::http_response> refuseRedirect(web::http::http_response response,
                                                    const ApiClient::ResponseHandlerType& responseHandler)
{
    if (!isRedirectOrInformational(response.status_code()))
    {
        return pplx::task_from_result(response);
    }
    if (responseHandler)
    {
        responseHandler(response.status_code(), response.headers());
    }
    // The body is read in full, whatever its content type, before the exception is thrown, so the
    // failure carries the body text. The lambda holds its own copy of the response to report its
    // status and reason.
    return response.extract_utf8string(true).then([response](const std::string& body) -> web::http::http_response {
        throw ApiException(response.status_code(),
                           "ApiClient->callApi: answer " + std::to_string(response.status_code()) + " " +
                               response.reason_phrase() + " not accepted, redirects are not followed",
                           std::make_shared<std::stringstream>(body));
    });
}

} // namespace

ApiClient::ApiClient(std::shared_ptr<const ApiConfiguration> configuration)
{
    HttpRuntime::prepare();
    setConfiguration(std::move(configuration));
}

const ApiClient::ResponseHandlerType& ApiClient::getResponseHandler() const
{
    return m_responseHandler;
}

void ApiClient::setResponseHandler(const ResponseHandlerType& responseHandler)
{
    m_responseHandler = responseHandler;
}

void ApiClient::setCancellationToken(const pplx::cancellation_token& token)
{
    m_cancellationToken = token;
}

std::shared_ptr<const ApiConfiguration> ApiClient::getConfiguration() const
{
    return m_configuration;
}

void ApiClient::setConfiguration(std::shared_ptr<const ApiConfiguration> configuration)
{
    if (!configuration)
    {
        throw std::invalid_argument("ApiClient->setConfiguration: configuration must not be null");
    }
    m_configuration = std::move(configuration);
}

std::string ApiClient::parameterToString(const std::string& value)
{
    return value;
}

std::string ApiClient::parameterToString(const char* value)
{
    if (value == nullptr)
    {
        throw std::invalid_argument("ApiClient->parameterToString: text must not be null");
    }
    return std::string(value);
}

std::string ApiClient::parameterToString(int32_t value)
{
    return std::to_string(value);
}

std::string ApiClient::parameterToString(int64_t value)
{
    return std::to_string(value);
}

std::string ApiClient::parameterToString(float value)
{
    // The float is widened to double and printed with six decimals, so 0.1f gives "0.100000".
    return toFixed(value, 6);
}

std::string ApiClient::parameterToString(double value)
{
    // Fifteen decimals: 0.1 gives "0.100000000000000", and digits beyond the fifteenth are rounded
    // away.
    return toFixed(value, 15);
}

std::string ApiClient::parameterToString(const utility::datetime& value)
{
    return value.to_string(utility::datetime::ISO_8601);
}

pplx::task<web::http::http_response> ApiClient::callApi(
    const std::string& path, const std::string& method, const std::map<std::string, std::string>& queryParams,
    const std::shared_ptr<model::IHttpBody> postBody, const std::map<std::string, std::string>& headerParams,
    const std::map<std::string, std::string>& formParams,
    const std::map<std::string, std::shared_ptr<model::HttpContent>>& fileParams, const std::string& contentType) const
{
    // Runs before any task exists, so a bad mix of parameters throws from callApi itself instead
    // of failing the returned task.
    checkArguments(postBody, formParams, fileParams, contentType);

    // Enforced here as well, so that replaced client settings cannot bring redirects back.
    web::http::client::http_client_config clientConfig = m_configuration->getHttpConfig();
    clientConfig.set_max_redirects(0);
    // Each call builds its own client from the base URL as it is at this moment, so a base URL
    // changed later affects only later calls.
    web::http::client::http_client client(m_configuration->getBaseUrl(), clientConfig);

    web::http::http_request request;
    // Caller headers go in first; the user agent below is added only when they do not already name
    // one.
    for (const auto& header : headerParams)
    {
        request.headers().add(header.first, header.second);
    }
    setBody(request, postBody, formParams, fileParams, contentType);

    web::uri_builder requestUri(path);
    for (const auto& param : queryParams)
    {
        requestUri.append_query(param.first, param.second);
    }
    request.set_request_uri(requestUri.to_uri());
    request.set_method(method);

    if (!request.headers().has(web::http::header_names::user_agent))
    {
        request.headers().add(web::http::header_names::user_agent, m_configuration->getUserAgent());
    }

    // The library writes the body into the stream the request names instead of a buffer of its
    // own that grows without bound; it leaves the answer without a readable body then, so the
    // answer gets the same buffer back for its readers.
    const concurrency::streams::streambuf<uint8_t> answerBuffer(std::make_shared<AnswerBuffer>(MAX_ANSWER_BYTES));
    request.set_response_stream(answerBuffer.create_ostream());

    // The bound is started before the request is sent, and its token is the one the request runs
    // under. Its time comes from the copied settings, the same ones the client uses.
    const std::shared_ptr<RequestBound> bound = RequestBound::start(
        m_cancellationToken, RequestBound::forTimeout(clientConfig.timeout<std::chrono::microseconds>()));
    HttpRuntime::track(request);
    ResponseHandlerType responseHandler = m_responseHandler;
    return client.request(request, bound->token())
        .then([bound, responseHandler, answerBuffer](pplx::task<web::http::http_response> sent) {
            web::http::http_response response = bound->answer(sent);
            // Readers of the response's body read from the size-limited buffer the library filled.
            response._get_impl()->set_instream(answerBuffer.create_istream());
            return refuseRedirect(response, responseHandler);
        });
}

} // namespace api
} // namespace orchestrator
