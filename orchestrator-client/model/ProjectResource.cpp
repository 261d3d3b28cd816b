#include "model/ProjectResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/TrustResource.h"

namespace orchestrator {
namespace model {

const FieldTable<ProjectResource>& ProjectResource::fields()
{
    static const FieldTable<ProjectResource> table(
        field("folders", &ProjectResource::m_Folders),
        field("id", &ProjectResource::m_Id),
        field("name", &ProjectResource::m_Name),
        field("trust", &ProjectResource::m_Trust));
    return table;
}

web::json::value ProjectResource::toJson() const
{
    return fields().toJson(*this);
}

bool ProjectResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void ProjectResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool ProjectResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
