/*
 * Maps each signature-session call to an HTTP verb and a path template and runs it through an
 * EndpointOperation built for that one call. The builder gets the path parameter, the body and the
 * JSON and XML media types, then callWithoutResult or callForResource<T> sends it with apiClient
 * and returns the task. The object keeps nothing but apiClient, so its methods are const, share no
 * other state and can be called in any order or at the same time.
 */
#include "api/SignatureSessionControllerApi.h"

#include "api/EndpointOperation.h"

namespace orchestrator::api {

namespace {

// The class label that every operation here is built with, so all seven spell it the same way.
const char* const CLASS_NAME = "SignatureSessionControllerApi";

} // namespace

// Takes a share of the client; each operation gets this pointer when it is called.
SignatureSessionControllerApi::SignatureSessionControllerApi(std::shared_ptr<const ApiClient> client)
    : apiClient(std::move(client))
{
}

SignatureSessionControllerApi::~SignatureSessionControllerApi() = default;

pplx::task<void> SignatureSessionControllerApi::acceptSignature(std::string token) const
{
    // The key "token" fills the {token} placeholder of the template; callWithoutResult gives a
    // task with no value, matching the void return.
    return EndpointOperation(CLASS_NAME, "acceptSignature", "POST", "/api/v1/signature-sessions/{token}/accept")
        .pathParameter("token", ApiClient::parameterToString(token))
        .callWithoutResult(apiClient);
}

pplx::task<std::shared_ptr<model::SessionReadyForSigningResource>> SignatureSessionControllerApi::readyForSigning(
    std::string token) const
{
    // Uses the same token placeholder as acceptSignature, but the answer is parsed into a
    // SessionReadyForSigningResource through callForResource.
    return EndpointOperation(CLASS_NAME, "readyForSigning", "GET",
                             "/api/v1/signature-sessions/{token}/ready-for-signing")
        .pathParameter("token", ApiClient::parameterToString(token))
        .produces({"application/json", "application/xml"})
        .callForResource<model::SessionReadyForSigningResource>(apiClient);
}

pplx::task<std::shared_ptr<model::BinaryResource>> SignatureSessionControllerApi::downloadDocumentHash(
    std::string token) const
{
    return EndpointOperation(CLASS_NAME, "downloadDocumentHash", "GET",
                             "/api/v1/signature-sessions/{token}/download-document")
        .pathParameter("token", ApiClient::parameterToString(token))
        .produces({"application/json", "application/xml"})
        .callForResource<model::BinaryResource>(apiClient);
}

pplx::task<void> SignatureSessionControllerApi::uploadSignature(std::string token,
                                                                std::shared_ptr<model::BinaryResource> signature) const
{
    // The signature goes as the body under the name "signature", and consumes lists the media
    // types it may take; as with acceptSignature, no value comes back.
    return EndpointOperation(CLASS_NAME, "uploadSignature", "POST",
                             "/api/v1/signature-sessions/{token}/upload-signature")
        .bodyParameter("signature", std::move(signature))
        .pathParameter("token", ApiClient::parameterToString(token))
        .consumes({"application/json", "application/xml"})
        .callWithoutResult(apiClient);
}

pplx::task<std::shared_ptr<model::SignatureSessionCreateResource>>
SignatureSessionControllerApi::createSignatureSession(
    std::shared_ptr<model::CreateSignatureSessionRequest> resource) const
{
    // Posts to the collection path itself, with no placeholder to fill; both the request body and
    // the answer take JSON or XML.
    return EndpointOperation(CLASS_NAME, "createSignatureSession", "POST", "/api/v1/signature-sessions")
        .bodyParameter("resource", std::move(resource))
        .produces({"application/json", "application/xml"})
        .consumes({"application/json", "application/xml"})
        .callForResource<model::SignatureSessionCreateResource>(apiClient);
}

pplx::task<std::shared_ptr<model::SignatureSessionResource>> SignatureSessionControllerApi::findSignatureSession(
    std::string token) const
{
    return EndpointOperation(CLASS_NAME, "findSignatureSession", "GET", "/api/v1/signature-sessions/{token}")
        .pathParameter("token", ApiClient::parameterToString(token))
        .produces({"application/json", "application/xml"})
        .callForResource<model::SignatureSessionResource>(apiClient);
}

pplx::task<std::shared_ptr<model::SessionReadyForLocationResource>>
SignatureSessionControllerApi::getDocumentReadyForLocation() const
{
    // ready-for-location is a fixed segment where the other paths have {token}, so no token is
    // taken and nothing is substituted.
    return EndpointOperation(CLASS_NAME, "getDocumentReadyForLocation", "GET",
                             "/api/v1/signature-sessions/ready-for-location")
        .produces({"application/json", "application/xml"})
        .callForResource<model::SessionReadyForLocationResource>(apiClient);
}

} // namespace orchestrator::api
