/*
 * Builds the two login calls as EndpointOperations on the shared client. Each operation object is
 * temporary; this works because its continuations hold only the client and copies of what they
 * need.
 */
#include "api/LoginControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

LoginControllerApi::LoginControllerApi(std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

LoginControllerApi::~LoginControllerApi() = default;

pplx::task<std::shared_ptr<model::FIDO2ParametersResource>> LoginControllerApi::getAssertionParameters(
    std::string email) const
{
    return EndpointOperation("LoginControllerApi", "getAssertionParameters", "GET", "/api/v1/login")
        .produces({"application/json", "application/xml"})
        .queryParameter("email", ApiClient::parameterToString(email))
        .callForResource<model::FIDO2ParametersResource>(apiClient);
}

pplx::task<std::shared_ptr<model::LoginResource>> LoginControllerApi::login(
    std::shared_ptr<model::UserLoginRequest> request) const
{
    // A null request makes login() itself throw ApiException with code 400 before any request is
    // sent, rather than failing the returned task.
    return EndpointOperation("LoginControllerApi", "login", "POST", "/api/v1/login")
        .bodyParameter("request", std::move(request))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::LoginResource>(apiClient);
}

} // namespace orchestrator::api
