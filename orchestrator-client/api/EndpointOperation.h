#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cpprest/json.h>
#include <pplx/pplxtasks.h>

#include "api/ApiException.h"
#include "model/ModelBase.h"

namespace orchestrator::api {

class ApiClient;

// One call of an endpoint class, described by that class (names, method, path, parameters,
// media types) and run the same way for every operation: the request is assembled and started
// on the caller's thread; the answer is checked and converted in continuations that hold the
// shared client, never the endpoint object, so a caller may drop the endpoint object early.
class EndpointOperation
{
public:
    EndpointOperation(std::string endpointClass, std::string operation, std::string httpMethod,
                      std::string literalPath);

    // The value replaces "{name}" in the path as one percent-encoded segment. An empty value,
    // "." or ".." would name another resource, so the call refuses it with code 400.
    EndpointOperation& pathParameter(std::string name, std::string value);
    EndpointOperation& queryParameter(std::string name, std::string value);
    EndpointOperation& produces(std::unordered_set<std::string> mediaTypes);
    EndpointOperation& consumes(std::unordered_set<std::string> mediaTypes);
    // A required body: a null model fails the call before anything else happens.
    EndpointOperation& bodyParameter(std::string name, std::shared_ptr<const model::ModelBase> model);

    template <class R>
    pplx::task<std::shared_ptr<R>> callForResource(const std::shared_ptr<const ApiClient>& apiClient) const;
    template <class R>
    pplx::task<std::vector<std::shared_ptr<R>>> callForList(const std::shared_ptr<const ApiClient>& apiClient) const;
    pplx::task<void> callWithoutResult(const std::shared_ptr<const ApiClient>& apiClient) const;

private:
    struct PendingAnswer
    {
        pplx::task<std::string> bodyText;
        std::string responseMediaType;
    };

    PendingAnswer send(const std::shared_ptr<const ApiClient>& apiClient) const;
    void checkBodyGiven() const;
    std::string substitutedPath() const;
    std::string chooseResponseMediaType() const;
    std::string qualifiedName() const;

    static pplx::task<std::string> checkResponse(const ApiClient& apiClient, const std::string& operationName,
                                                 const std::string& responseMediaType,
                                                 web::http::http_response response);
    static ApiException unsupportedResponseType(const std::string& operationName);

    std::string m_className;
    std::string m_operationName;
    std::string m_method;
    std::string m_pathLiteral;
    std::vector<std::pair<std::string, std::string>> m_pathParameters;
    std::vector<std::pair<std::string, std::string>> m_queryParameters;
    std::unordered_set<std::string> m_producedMediaTypes;
    std::unordered_set<std::string> m_consumedMediaTypes;
    bool m_hasBodyParameter = false;
    std::string m_bodyParameterName;
    std::shared_ptr<const model::ModelBase> m_bodyModel;
};

template <class R>
pplx::task<std::shared_ptr<R>> EndpointOperation::callForResource(
    const std::shared_ptr<const ApiClient>& apiClient) const
{
    PendingAnswer answer = send(apiClient);
    return answer.bodyText.then([name = m_operationName, mediaType = answer.responseMediaType](std::string bodyText) {
        auto result = std::make_shared<R>();
        if (mediaType != "application/json")
        {
            throw unsupportedResponseType(name);
        }
        model::ModelBase::fromJson(web::json::value::parse(bodyText), result);
        return result;
    });
}

template <class R>
pplx::task<std::vector<std::shared_ptr<R>>> EndpointOperation::callForList(
    const std::shared_ptr<const ApiClient>& apiClient) const
{
    PendingAnswer answer = send(apiClient);
    return answer.bodyText.then([name = m_operationName, mediaType = answer.responseMediaType](std::string bodyText) {
        std::vector<std::shared_ptr<R>> result;
        if (mediaType != "application/json")
        {
            throw unsupportedResponseType(name);
        }
        const web::json::value json = web::json::value::parse(bodyText);
        for (const web::json::value& element : json.as_array())
        {
            std::shared_ptr<R> item;
            model::ModelBase::fromJson(element, item);
            result.push_back(item);
        }
        return result;
    });
}

} // namespace orchestrator::api
