/*
 * Runs one REST operation for the endpoint classes. The builder methods record the path, query,
 * media-type and body settings. send() checks the body, fills in the path, picks Accept and
 * Content-Type, adds the Authorization key and hands everything to ApiClient::callApi. The answer
 * goes through checkResponse in a continuation that captures only the client, the operation name
 * and the chosen media type. The call methods turn the checked body text into the caller's result.
 * Failures found before sending throw synchronously from send(); failures in the answer surface
 * through the returned task.
 */
#include "api/EndpointOperation.h"

#include <cstdio>
#include <map>
#include <sstream>

#include <boost/algorithm/string/replace.hpp>
#include <cpprest/http_msg.h>

#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "model/HttpContent.h"
#include "model/IHttpBody.h"
#include "model/JsonBody.h"
#include "model/MultipartFormData.h"

namespace orchestrator::api {

namespace {

const std::string JSON_MEDIA_TYPE = "application/json";
const std::string MULTIPART_MEDIA_TYPE = "multipart/form-data";
const std::string URL_ENCODED_MEDIA_TYPE = "application/x-www-form-urlencoded";

// Only the RFC 3986 unreserved characters pass through as they are; every other byte is escaped,
// including each byte of a multibyte UTF-8 character.
bool isUnreservedPathByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Every byte that could end or change the segment ("/", "?", "#", "%", ...) is escaped.
std::string percentEncodePathSegment(const std::string& value)
{
    std::string encoded;
    for (const char character : value)
    {
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreservedPathByte(byte))
        {
            encoded += character;
        }
        else
        {
            // Four bytes hold '%', two hex digits and the terminator; for example a space (0x20)
            // becomes "%20" and '/' becomes "%2F".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            encoded += escaped;
        }
    }
    return encoded;
}

// Even encoded, these would name the collection or a parent instead of one session.
bool isUnsafePathSegment(const std::string& value)
{
    return value.empty() || value == "." || value == "..";
}

// The failure carries the answer's body, read by a continuation: waiting for it here would
// block a thread of the task pool.
pplx::task<std::string> failWithBody(const web::http::http_response& response, int errorCode, std::string message)
{
    // Passing true ignores the answer's Content-Type, so an error body is read whatever type it
    // declares. The lambda's return type only satisfies the task type, since it always throws.
    return response.extract_utf8string(true).then(
        [errorCode, message = std::move(message)](const std::string& body) -> std::string {
            throw ApiException(errorCode, message, std::make_shared<std::stringstream>(body));
        });
}

} // namespace

EndpointOperation::EndpointOperation(std::string endpointClass, std::string operation, std::string httpMethod,
                                     std::string literalPath)
    : m_className(std::move(endpointClass))
    , m_operationName(std::move(operation))
    , m_method(std::move(httpMethod))
    , m_pathLiteral(std::move(literalPath))
{
}

// Parameters are applied in call order. If a name is given twice, the first value already replaces
// every "{name}", and the second finds nothing left to replace.
EndpointOperation& EndpointOperation::pathParameter(std::string name, std::string value)
{
    m_pathParameters.emplace_back(std::move(name), std::move(value));
    return *this;
}

// send() copies these into a map, so when a name is repeated the last value wins.
EndpointOperation& EndpointOperation::queryParameter(std::string name, std::string value)
{
    m_queryParameters.emplace_back(std::move(name), std::move(value));
    return *this;
}

EndpointOperation& EndpointOperation::produces(std::unordered_set<std::string> mediaTypes)
{
    m_producedMediaTypes = std::move(mediaTypes);
    return *this;
}

EndpointOperation& EndpointOperation::consumes(std::unordered_set<std::string> mediaTypes)
{
    m_consumedMediaTypes = std::move(mediaTypes);
    return *this;
}

// Only marks the body as required; a null model is accepted here and rejected by checkBodyGiven
// when the call is sent.
EndpointOperation& EndpointOperation::bodyParameter(std::string name, std::shared_ptr<const model::ModelBase> model)
{
    m_hasBodyParameter = true;
    m_bodyParameterName = std::move(name);
    m_bodyModel = std::move(model);
    return *this;
}

pplx::task<void> EndpointOperation::callWithoutResult(const std::shared_ptr<const ApiClient>& apiClient) const
{
    // The body is still read and checked before the task completes, so a status of 400 or more or
    // a wrong Content-Type fails it; the text is then discarded.
    return send(apiClient).bodyText.then([](std::string) {});
}

EndpointOperation::PendingAnswer EndpointOperation::send(const std::shared_ptr<const ApiClient>& apiClient) const
{
    // These checks run before anything is sent, so a missing body or a bad path value throws from
    // this call itself rather than through the task.
    checkBodyGiven();
    const std::shared_ptr<const ApiConfiguration> configuration = apiClient->getConfiguration();
    const std::string path = substitutedPath();

    std::map<utility::string_t, utility::string_t> queryParams;
    // Starts from the configuration's default headers, so the Accept and Authorization values set
    // below override defaults of the same name.
    std::map<utility::string_t, utility::string_t> headerParams(configuration->getDefaultHeaders());
    std::map<utility::string_t, utility::string_t> formParams;
    std::map<utility::string_t, std::shared_ptr<model::HttpContent>> fileParams;

    const std::string responseMediaType = chooseResponseMediaType();
    headerParams["Accept"] = responseMediaType;

    for (const auto& [name, value] : m_queryParameters)
    {
        queryParams[name] = value;
    }

    std::string requestContentType;
    std::shared_ptr<model::IHttpBody> body;
    // JSON wins whenever it is listed or nothing is declared. For example, {"application/json",
    // "application/xml"} sends JSON, while a set holding only XML ends in code 415 below.
    if (m_consumedMediaTypes.empty() || m_consumedMediaTypes.count(JSON_MEDIA_TYPE) != 0)
    {
        requestContentType = JSON_MEDIA_TYPE;
        if (m_hasBodyParameter)
        {
            body = std::make_shared<model::JsonBody>(m_bodyModel->toJson());
        }
    }
    else if (m_consumedMediaTypes.count(MULTIPART_MEDIA_TYPE) != 0)
    {
        requestContentType = MULTIPART_MEDIA_TYPE;
        if (m_hasBodyParameter)
        {
            auto multipart = std::make_shared<model::MultipartFormData>();
            m_bodyModel->toMultipart(multipart, m_bodyParameterName);
            body = multipart;
            // The Content-Type header must carry the boundary that separates the parts of this
            // body, so it is taken from the same multipart object.
            requestContentType += "; boundary=" + multipart->getBoundary();
        }
    }
    else if (m_consumedMediaTypes.count(URL_ENCODED_MEDIA_TYPE) != 0)
    {
        // No body is built on this path and formParams stays empty, so a body parameter is not
        // sent.
        requestContentType = URL_ENCODED_MEDIA_TYPE;
    }
    else
    {
        throw ApiException(415, qualifiedName() + " does not consume any supported media type", nullptr);
    }

    // An empty key means none is configured: no Authorization header is set here, and a default
    // header of that name is kept.
    const std::string authorization = configuration->getApiKey("Authorization");
    if (!authorization.empty())
    {
        headerParams["Authorization"] = authorization;
    }

    pplx::task<web::http::http_response> response =
        apiClient->callApi(path, m_method, queryParams, body, headerParams, formParams, fileParams, requestContentType);
    // The continuation captures the client pointer and copies of the name and media type, never
    // this, so the operation object may be destroyed once send() returns.
    pplx::task<std::string> bodyText =
        response.then([apiClient, name = m_operationName, responseMediaType](web::http::http_response answer) {
            return checkResponse(*apiClient, name, responseMediaType, std::move(answer));
        });
    return PendingAnswer{bodyText, responseMediaType};
}

void EndpointOperation::checkBodyGiven() const
{
    if (m_hasBodyParameter && !m_bodyModel)
    {
        throw ApiException(
            400, "Missing required parameter '" + m_bodyParameterName + "' when calling " + qualifiedName(), nullptr);
    }
}

std::string EndpointOperation::substitutedPath() const
{
    std::string path = m_pathLiteral;
    for (const auto& [name, value] : m_pathParameters)
    {
        if (isUnsafePathSegment(value))
        {
            throw ApiException(400, "Invalid value for parameter '" + name + "' when calling " + qualifiedName(),
                               nullptr);
        }
        // For example, "/items/{id}" with id "a/b" becomes "/items/a%2Fb". A placeholder with no
        // matching parameter stays in the path unchanged.
        boost::algorithm::replace_all(path, "{" + name + "}", percentEncodePathSegment(value));
    }
    return path;
}

std::string EndpointOperation::chooseResponseMediaType() const
{
    // JSON is preferred, and also assumed when nothing is declared. A set holding only XML is
    // refused with code 400.
    if (m_producedMediaTypes.empty() || m_producedMediaTypes.count(JSON_MEDIA_TYPE) != 0)
    {
        return JSON_MEDIA_TYPE;
    }
    if (m_producedMediaTypes.count(MULTIPART_MEDIA_TYPE) != 0)
    {
        return MULTIPART_MEDIA_TYPE;
    }
    throw ApiException(400, qualifiedName() + " does not produce any supported media type", nullptr);
}

std::string EndpointOperation::qualifiedName() const
{
    // Used in error messages, for example "LoginControllerApi->login".
    return m_className + "->" + m_operationName;
}

pplx::task<std::string> EndpointOperation::checkResponse(const ApiClient& apiClient, const std::string& operationName,
                                                         const std::string& responseMediaType,
                                                         web::http::http_response response)
{
    // The optional handler sees the status and headers of every answer, failed ones included,
    // before any check is made.
    const auto& responseHandler = apiClient.getResponseHandler();
    if (responseHandler)
    {
        responseHandler(response.status_code(), response.headers());
    }
    // Any 4xx or 5xx status fails the task, with that status as the code and the server's reason
    // phrase in the message.
    if (response.status_code() >= 400)
    {
        return failWithBody(response, response.status_code(),
                            "error calling " + operationName + ": " + response.reason_phrase());
    }
    const auto contentType = response.headers().find(web::http::header_names::content_type);
    // A missing Content-Type passes. A present one only has to contain the chosen type, so
    // "application/json; charset=utf-8" matches "application/json"; anything else fails with code
    // 500.
    if (contentType != response.headers().end() && contentType->second.find(responseMediaType) == std::string::npos)
    {
        return failWithBody(response, 500,
                            "error calling " + operationName + ": unexpected response type: " + contentType->second);
    }
    // Passing false means the Content-Type is not ignored when the body is read as the text the
    // call methods parse.
    return response.extract_string(false);
}

ApiException EndpointOperation::unsupportedResponseType(const std::string& operationName)
{
    // Returned rather than thrown so the template continuations can throw it; they do so when the
    // chosen media type is not JSON, such as multipart.
    return ApiException(500, "error calling " + operationName + ": unsupported response type", nullptr);
}

} // namespace orchestrator::api
