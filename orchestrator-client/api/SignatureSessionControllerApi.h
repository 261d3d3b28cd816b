#pragma once

#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "api/ApiClient.h"
#include "model/BinaryResource.h"
#include "model/CreateSignatureSessionRequest.h"
#include "model/SessionReadyForLocationResource.h"
#include "model/SessionReadyForSigningResource.h"
#include "model/SignatureSessionCreateResource.h"
#include "model/SignatureSessionResource.h"

namespace orchestrator::api {

// The signature-session resource: the signing road (accept, poll until ready, fetch the hash,
// upload the signature) and session creation and lookup. A token goes into the path as one
// segment; an empty token, "." or ".." is refused with code 400 before anything is sent.
class SignatureSessionControllerApi
{
public:
    explicit SignatureSessionControllerApi(std::shared_ptr<const ApiClient> apiClient);
    virtual ~SignatureSessionControllerApi();

    pplx::task<void> acceptSignature(std::string token) const;
    pplx::task<std::shared_ptr<model::SessionReadyForSigningResource>> readyForSigning(std::string token) const;
    pplx::task<std::shared_ptr<model::BinaryResource>> downloadDocumentHash(std::string token) const;
    pplx::task<void> uploadSignature(std::string token, std::shared_ptr<model::BinaryResource> signature) const;

    pplx::task<std::shared_ptr<model::SignatureSessionCreateResource>> createSignatureSession(
        std::shared_ptr<model::CreateSignatureSessionRequest> resource) const;
    pplx::task<std::shared_ptr<model::SignatureSessionResource>> findSignatureSession(std::string token) const;
    pplx::task<std::shared_ptr<model::SessionReadyForLocationResource>> getDocumentReadyForLocation() const;

protected:
    std::shared_ptr<const ApiClient> apiClient;
};

} // namespace orchestrator::api
