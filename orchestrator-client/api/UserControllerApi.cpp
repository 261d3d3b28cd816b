/*
 * Maps the user endpoints onto EndpointOperation. The collection path serves creation and listing,
 * the {uid} path serves reading, replacing and deleting one user, and two fixed POST paths record
 * actions of the caller. Each method builds its own operation and returns the task of
 * callForResource<T>, or callWithoutResult for deletion; apiClient is the only state.
 */
#include "api/UserControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

namespace {

const char* const CLASS_NAME = "UserControllerApi";
// Shared by createUser (POST) and listUsers (GET); only the verb tells them apart.
const char* const USERS_PATH = "/api/v1/users";
// Shared by deleteUser, getUser and updateUser; the "uid" key each one passes to pathParameter
// fills the {uid} placeholder.
const char* const USER_PATH = "/api/v1/users/{uid}";

} // namespace

UserControllerApi::UserControllerApi(std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

UserControllerApi::~UserControllerApi() = default;

pplx::task<std::shared_ptr<model::UserResource>> UserControllerApi::createUser(
    std::shared_ptr<model::UserCreateRequest> resource) const
{
    return EndpointOperation(CLASS_NAME, "createUser", "POST", USERS_PATH)
        .bodyParameter("resource", std::move(resource))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::UserResource>(apiClient);
}

pplx::task<void> UserControllerApi::deleteUser(std::string uid) const
{
    return EndpointOperation(CLASS_NAME, "deleteUser", "DELETE", USER_PATH)
        .pathParameter("uid", ApiClient::parameterToString(uid))
        .callWithoutResult(apiClient);
}

pplx::task<std::shared_ptr<model::UserResource>> UserControllerApi::downloadedDesktopApplication() const
{
    // A POST with no body and no parameter; the answer is read as a UserResource.
    return EndpointOperation(CLASS_NAME, "downloadedDesktopApplication", "POST",
                             "/api/v1/users/downloaded-desktop-application")
        .produces({"application/json", "application/xml"})
        .callForResource<model::UserResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserResource>> UserControllerApi::getUser(std::string uid) const
{
    return EndpointOperation(CLASS_NAME, "getUser", "GET", USER_PATH)
        .pathParameter("uid", ApiClient::parameterToString(uid))
        .produces({"application/json", "application/xml"})
        .callForResource<model::UserResource>(apiClient);
}

pplx::task<std::shared_ptr<model::PaginationResourceUserResource>> UserControllerApi::listUsers(
    boost::optional<int> page, boost::optional<std::string> sort) const
{
    // A named operation rather than one chain, because the query parameters are added only under
    // conditions.
    EndpointOperation operation(CLASS_NAME, "listUsers", "GET", USERS_PATH);
    operation.produces({"application/json", "application/xml"});
    if (page)
    {
        // Example: listUsers(2, boost::none) adds "page" with the text that parameterToString
        // makes of 2, and no "sort".
        operation.queryParameter("page", ApiClient::parameterToString(*page));
    }
    if (sort)
    {
        operation.queryParameter("sort", ApiClient::parameterToString(*sort));
    }
    return operation.callForResource<model::PaginationResourceUserResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserResource>> UserControllerApi::readInstructions() const
{
    return EndpointOperation(CLASS_NAME, "readInstructions", "POST", "/api/v1/users/read-instructions")
        .produces({"application/json", "application/xml"})
        .callForResource<model::UserResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserResource>> UserControllerApi::updateUser(
    std::string uid, std::shared_ptr<model::UserUpdateRequest> resource) const
{
    // The update body goes under the name "resource" while uid picks the user in the path; both
    // the request and the answer take JSON or XML.
    return EndpointOperation(CLASS_NAME, "updateUser", "PUT", USER_PATH)
        .bodyParameter("resource", std::move(resource))
        .pathParameter("uid", ApiClient::parameterToString(uid))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::UserResource>(apiClient);
}

} // namespace orchestrator::api
