#pragma once

#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "api/ApiClient.h"
#include "model/FIDO2ParametersResource.h"
#include "model/LoginResource.h"
#include "model/UserLoginRequest.h"

namespace orchestrator::api {

// The two steps of the FIDO2 login: assertion parameters for a user, then the assertion for a token.
class LoginControllerApi
{
public:
    explicit LoginControllerApi(std::shared_ptr<const ApiClient> apiClient);
    virtual ~LoginControllerApi();

    pplx::task<std::shared_ptr<model::FIDO2ParametersResource>> getAssertionParameters(std::string email) const;
    pplx::task<std::shared_ptr<model::LoginResource>> login(std::shared_ptr<model::UserLoginRequest> request) const;

protected:
    std::shared_ptr<const ApiClient> apiClient;
};

} // namespace orchestrator::api
