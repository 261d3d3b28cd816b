#pragma once

#include <memory>
#include <string>

#include <boost/optional.hpp>
#include <pplx/pplxtasks.h>

#include "api/ApiClient.h"
#include "model/PaginationResourceUserResource.h"
#include "model/UserCreateRequest.h"
#include "model/UserResource.h"
#include "model/UserUpdateRequest.h"

namespace orchestrator::api {

// The user resource: account administration, the paged user listing and the two
// acknowledgements of the signed-in user. A uid goes into the path as one segment; an empty
// uid, "." or ".." is refused with code 400 before anything is sent, since it would name the
// collection or a parent instead of one user.
class UserControllerApi
{
public:
    explicit UserControllerApi(std::shared_ptr<const ApiClient> apiClient);
    virtual ~UserControllerApi();

    pplx::task<std::shared_ptr<model::UserResource>> createUser(
        std::shared_ptr<model::UserCreateRequest> resource) const;
    pplx::task<void> deleteUser(std::string uid) const;
    pplx::task<std::shared_ptr<model::UserResource>> downloadedDesktopApplication() const;
    pplx::task<std::shared_ptr<model::UserResource>> getUser(std::string uid) const;
    // "page" and "sort" go into the query only when they hold a value.
    pplx::task<std::shared_ptr<model::PaginationResourceUserResource>> listUsers(
        boost::optional<int> page, boost::optional<std::string> sort) const;
    pplx::task<std::shared_ptr<model::UserResource>> readInstructions() const;
    pplx::task<std::shared_ptr<model::UserResource>> updateUser(
        std::string uid, std::shared_ptr<model::UserUpdateRequest> resource) const;

protected:
    std::shared_ptr<const ApiClient> apiClient;
};

} // namespace orchestrator::api
