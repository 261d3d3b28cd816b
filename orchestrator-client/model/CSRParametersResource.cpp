#include "model/CSRParametersResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<CSRParametersResource>& CSRParametersResource::fields()
{
    static const FieldTable<CSRParametersResource> table(
        field("alias", &CSRParametersResource::m_Alias),
        field("dn", &CSRParametersResource::m_Dn));
    return table;
}

web::json::value CSRParametersResource::toJson() const
{
    return fields().toJson(*this);
}

bool CSRParametersResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void CSRParametersResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool CSRParametersResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
