#include "model/DocumentResource.h"

#include "model/FolderResource.h"
#include "model/MemberField.h"
#include "model/UserResource.h"

namespace orchestrator {
namespace model {

const FieldTable<DocumentResource>& DocumentResource::fields()
{
    static const FieldTable<DocumentResource> table(
        field("folder", &DocumentResource::m_Folder),
        field("name", &DocumentResource::m_Name),
        field("uid", &DocumentResource::m_Uid),
        field("uploader", &DocumentResource::m_Uploader));
    return table;
}

web::json::value DocumentResource::toJson() const
{
    return fields().toJson(*this);
}

bool DocumentResource::fromJson(const web::json::value& json)
{
    return fields().fromJson(*this, json);
}

void DocumentResource::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    fields().toMultipart(*this, multipart, namePrefix);
}

bool DocumentResource::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return fields().fromMultiPart(*this, multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
