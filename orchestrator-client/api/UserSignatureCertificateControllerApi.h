#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

#include "api/ApiClient.h"
#include "model/CSRParametersResource.h"
#include "model/UserSignatureCertificateRequest.h"
#include "model/UserSignatureCertificateResource.h"

namespace orchestrator::api {

// The users' signing certificates: the parameters of a user's certificate signing request,
// the certificate listing, one user's certificate and the upload of a request. A user id in
// the path is one segment; an empty id, "." or ".." is refused with code 400 before anything
// is sent, so that it can never read the listing as one certificate.
class UserSignatureCertificateControllerApi
{
public:
    explicit UserSignatureCertificateControllerApi(std::shared_ptr<const ApiClient> apiClient);
    virtual ~UserSignatureCertificateControllerApi();

    // The user id always goes into the query, an empty one included.
    pplx::task<std::shared_ptr<model::CSRParametersResource>> csrParameters(std::string userId) const;
    pplx::task<std::vector<std::shared_ptr<model::UserSignatureCertificateResource>>> listSigningCertificates() const;
    pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>> showCertificate(std::string userId) const;
    pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>> uploadCSR(
        std::shared_ptr<model::UserSignatureCertificateRequest> userSignatureCertificateRequest) const;

protected:
    std::shared_ptr<const ApiClient> apiClient;
};

} // namespace orchestrator::api
