#include "api/UserSignatureCertificateControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

namespace {

const char* const className = "UserSignatureCertificateControllerApi";
const char* const certificatesPath = "/api/v1/user-signature-certificates";

} // namespace

UserSignatureCertificateControllerApi::UserSignatureCertificateControllerApi(
    std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

UserSignatureCertificateControllerApi::~UserSignatureCertificateControllerApi() = default;

pplx::task<std::shared_ptr<model::CSRParametersResource>> UserSignatureCertificateControllerApi::csrParameters(
    std::string userId) const
{
    return EndpointOperation(className, "csrParameters", "GET", "/api/v1/user-signature-certificates/params")
        .produces({"application/json", "application/xml"})
        .queryParameter("userId", ApiClient::parameterToString(userId))
        .callForResource<model::CSRParametersResource>(apiClient);
}

pplx::task<std::vector<std::shared_ptr<model::UserSignatureCertificateResource>>>
UserSignatureCertificateControllerApi::listSigningCertificates() const
{
    return EndpointOperation(className, "listSigningCertificates", "GET", certificatesPath)
        .produces({"application/json", "application/xml"})
        .callForList<model::UserSignatureCertificateResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>>
UserSignatureCertificateControllerApi::showCertificate(std::string userId) const
{
    return EndpointOperation(className, "showCertificate", "GET", "/api/v1/user-signature-certificates/{userId}")
        .pathParameter("userId", ApiClient::parameterToString(userId))
        .produces({"application/json", "application/xml"})
        .callForResource<model::UserSignatureCertificateResource>(apiClient);
}

pplx::task<std::shared_ptr<model::UserSignatureCertificateResource>> UserSignatureCertificateControllerApi::uploadCSR(
    std::shared_ptr<model::UserSignatureCertificateRequest> userSignatureCertificateRequest) const
{
    return EndpointOperation(className, "uploadCSR", "POST", certificatesPath)
        .bodyParameter("userSignatureCertificateRequest", std::move(userSignatureCertificateRequest))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::UserSignatureCertificateResource>(apiClient);
}

} // namespace orchestrator::api
