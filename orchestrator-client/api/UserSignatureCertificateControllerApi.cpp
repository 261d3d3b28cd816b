/*
 * Builds the signing-certificate calls on EndpointOperation, each from a fresh operation run with
 * apiClient, which is the object's only state. A user id reaches the server in two ways:
 * csrParameters puts it in the query under a fixed params path, and showCertificate puts it in the
 * {userId} path segment.
 */
#include "api/UserSignatureCertificateControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

namespace {

const char* const CLASS_NAME = "UserSignatureCertificateControllerApi";
// The collection path, shared by listSigningCertificates (GET) and uploadCSR (POST).
const char* const CERTIFICATES_PATH = "/api/v1/user-signature-certificates";

} // namespace

UserSignatureCertificateControllerApi::UserSignatureCertificateControllerApi(std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

UserSignatureCertificateControllerApi::~UserSignatureCertificateControllerApi() = default;

pplx::task<std::shared_ptr<model::CSRParametersResource>> UserSignatureCertificateControllerApi::csrParameters(
    std::string userId) const
{
    // params is a fixed segment where showCertificate has {userId}, so this path has no
    // placeholder and the id goes as the query parameter instead.
    return EndpointOperation(CLASS_NAME, "csrParameters", "GET", "/api/v1/user-signature-certificates/params")
        .produces({"application/json", "application/xml"})
        .queryParameter("userId", ApiClient::parameterToString(userId))
        .callForResource<model::CSRParametersResource>(apiClient);
}

pplx::task<std::vector<std::shared_ptr<model::UserSignatureCertificateResource>>>
UserSignatureCertificateControllerApi::listSigningCertificates() const
{
    // callForList yields a vector of shared resources instead of a single resource.
    return EndpointOperation(CLASS_NAME, "listSigningCertificates", "GET", CERTIFICATES_PATH)
        .produces({"application/json", "application/xml"})
        .callForList<model::UserSignatureCertificateResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>>
UserSignatureCertificateControllerApi::showCertificate(std::string userId) const
{
    return EndpointOperation(CLASS_NAME, "showCertificate", "GET", "/api/v1/user-signature-certificates/{userId}")
        .pathParameter("userId", ApiClient::parameterToString(userId))
        .produces({"application/json", "application/xml"})
        .callForResource<model::UserSignatureCertificateResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>> UserSignatureCertificateControllerApi::uploadCSR(
    std::shared_ptr<model::UserSignatureCertificateRequest> userSignatureCertificateRequest) const
{
    // Posts the request body under the name userSignatureCertificateRequest and reads the answer
    // back as one certificate resource.
    return EndpointOperation(CLASS_NAME, "uploadCSR", "POST", CERTIFICATES_PATH)
        .bodyParameter("userSignatureCertificateRequest", std::move(userSignatureCertificateRequest))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::UserSignatureCertificateResource>(apiClient);
}

} // namespace orchestrator::api
