#include "model/TrustResource.h"

#include "model/MemberField.h"
#include "model/OrganisationResource.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<TrustResource>& TrustResource::fields()
{
    static const FieldTable<TrustResource> table(
        field("id", &TrustResource::m_Id),
        field("name", &TrustResource::m_Name),
        field("organisation", &TrustResource::m_Organisation),
        field("projects", &TrustResource::m_Projects));
    return table;
}

web::json::value TrustResource::toJson() const
{
    return fields().toJson(*this);
}

bool TrustResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void TrustResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool TrustResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
