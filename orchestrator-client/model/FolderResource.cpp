#include "model/FolderResource.h"

#include "model/MemberField.h"
#include "model/ProjectResource.h"

namespace orchestrator {
namespace model {

const FieldTable<FolderResource>& FolderResource::fields()
{
    static const FieldTable<FolderResource> table(
        field("id", &FolderResource::m_Id),
        field("name", &FolderResource::m_Name),
        field("project", &FolderResource::m_Project));
    return table;
}

web::json::value FolderResource::toJson() const
{
    return fields().toJson(*this);
}

bool FolderResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void FolderResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool FolderResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
