#include "model/PaginationResourceUserResource.h"

#include "model/MemberField.h"
#include "model/UserResource.h"

namespace orchestrator {
namespace model {

const FieldTable<PaginationResourceUserResource>& PaginationResourceUserResource::fields()
{
    static const FieldTable<PaginationResourceUserResource> table(
        field("data", &PaginationResourceUserResource::m_Data),
        field("pageNumber", &PaginationResourceUserResource::m_PageNumber),
        field("pageSize", &PaginationResourceUserResource::m_PageSize));
    return table;
}

web::json::value PaginationResourceUserResource::toJson() const
{
    return fields().toJson(*this);
}

bool PaginationResourceUserResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void PaginationResourceUserResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool PaginationResourceUserResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
