/*
 * Binds the certificate and uid keys to their members and instantiates the serialization base in
 * this file, next to its table.
 */
#include "model/UserSignatureCertificateResource.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserSignatureCertificateResource>& UserSignatureCertificateResource::fields()
{
    static const FieldTable<UserSignatureCertificateResource> table(
        field("certificate", &UserSignatureCertificateResource::m_certificate),
        field("uid", &UserSignatureCertificateResource::m_uid));
    return table;
}

template class ResourceBase<UserSignatureCertificateResource>;

} // namespace model
} // namespace orchestrator
