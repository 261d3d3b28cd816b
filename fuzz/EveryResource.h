/*
 * Gathers the REST client's resource and request classes into one type, EveryResource, so that a
 * fuzz target can run the same checks over each by handing one generic visitor to forEach. The
 * visitor gets an empty ResourceTag, not an object, and reads the class from its Resource alias,
 * so no resource has to be built just to name its class. A new class needs both its include and an
 * entry in the list.
 */
#pragma once

// Every resource and request class of the REST client, for the targets that feed each of them
// the same input.
#include "model/BinaryResource.h"
#include "model/CSRParametersResource.h"
#include "model/CreateSignatureSessionRequest.h"
#include "model/DocumentResource.h"
#include "model/FIDO2ParametersResource.h"
#include "model/FolderResource.h"
#include "model/LoginResource.h"
#include "model/OrganisationResource.h"
#include "model/PaginationResourceUserResource.h"
#include "model/ProjectResource.h"
#include "model/RoleResource.h"
#include "model/SessionReadyForLocationResource.h"
#include "model/SessionReadyForSigningResource.h"
#include "model/SignatureSessionCreateResource.h"
#include "model/SignatureSessionResource.h"
#include "model/TrustResource.h"
#include "model/UpdateResource.h"
#include "model/UserCreateRequest.h"
#include "model/UserLoginRequest.h"
#include "model/UserResource.h"
#include "model/UserSignatureCertificateRequest.h"
#include "model/UserSignatureCertificateResource.h"
#include "model/UserUpdateRequest.h"

namespace fuzz {

// Carries a resource class as a type only: an empty value that a generic lambda can take as auto
// and turn back into the class through decltype(tag)::Resource.
template <typename R>
struct ResourceTag {
    using Resource = R;
};

// forEach(visit) calls visit(ResourceTag<R>{}) for each resource class R in turn.
template <typename... Resources>
struct ResourceList {
    // The comma fold calls visit once per listed class, from left to right in list order. A class
    // listed twice is visited twice, and an exception from visit skips the classes after it.
    template <typename Visit>
    static void forEach(const Visit& visit)
    {
        (visit(ResourceTag<Resources>{}), ...);
    }
};

namespace model = orchestrator::model;

using EveryResource =
    ResourceList<model::BinaryResource, model::CSRParametersResource, model::CreateSignatureSessionRequest,
                 model::DocumentResource, model::FIDO2ParametersResource, model::FolderResource, model::LoginResource,
                 model::OrganisationResource, model::PaginationResourceUserResource, model::ProjectResource,
                 model::RoleResource, model::SessionReadyForLocationResource, model::SessionReadyForSigningResource,
                 model::SignatureSessionCreateResource, model::SignatureSessionResource, model::TrustResource,
                 model::UpdateResource, model::UserCreateRequest, model::UserLoginRequest, model::UserResource,
                 model::UserSignatureCertificateRequest, model::UserSignatureCertificateResource,
                 model::UserUpdateRequest>;

}  // namespace fuzz
