#include "model/LoginResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<LoginResource>& LoginResource::fields()
{
    static const FieldTable<LoginResource> table(
        field("authorities", &LoginResource::m_Authorities),
        field("email", &LoginResource::m_Email),
        field("name", &LoginResource::m_Name),
        field("token", &LoginResource::m_Token),
        field("uid", &LoginResource::m_Uid));
    return table;
}

template class ResourceBase<LoginResource>;

} // namespace model
} // namespace orchestrator
