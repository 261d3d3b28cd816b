/*
 * Builds the one update query as a GET on /api/update with appId and version as query parameters
 * and returns the task of the parsed UpdateResource; the object holds only its apiClient.
 */
#include "api/UpdateControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

UpdateControllerApi::UpdateControllerApi(std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

UpdateControllerApi::~UpdateControllerApi() = default;

pplx::task<std::shared_ptr<model::UpdateResource>> UpdateControllerApi::updateUrl(std::string appId,
                                                                                  std::string version) const
{
    // Both query parameters are added on every call, unlike the optional ones of listUsers.
    return EndpointOperation("UpdateControllerApi", "updateUrl", "GET", "/api/update")
        .produces({"application/json", "application/xml"})
        .queryParameter("appId", ApiClient::parameterToString(appId))
        .queryParameter("version", ApiClient::parameterToString(version))
        .callForResource<model::UpdateResource>(apiClient);
}

} // namespace orchestrator::api
