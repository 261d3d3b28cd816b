#pragma once

#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "api/ApiClient.h"
#include "model/UpdateResource.h"

namespace orchestrator::api {

// The orchestrator's update query: whether a newer version of this client is required.
class UpdateControllerApi
{
public:
    explicit UpdateControllerApi(std::shared_ptr<const ApiClient> apiClient);
    virtual ~UpdateControllerApi();

    pplx::task<std::shared_ptr<model::UpdateResource>> updateUrl(std::string appId, std::string version) const;

protected:
    std::shared_ptr<const ApiClient> apiClient;
};

} // namespace orchestrator::api
