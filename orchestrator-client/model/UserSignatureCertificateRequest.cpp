/*
 * Binds the certificate, email and userUid keys to their members and instantiates the
 * serialization base here, alongside the table it reads.
 */
#include "model/UserSignatureCertificateRequest.h"

#include "model/MemberField.h"

namespace orchestrator {
namespace model {

const FieldTable<UserSignatureCertificateRequest>& UserSignatureCertificateRequest::fields()
{
    // Created once, on the first call.
    static const FieldTable<UserSignatureCertificateRequest> table(
        field("certificate", &UserSignatureCertificateRequest::m_certificate),
        field("email", &UserSignatureCertificateRequest::m_email),
        field("userUid", &UserSignatureCertificateRequest::m_userUid));
    return table;
}

template class ResourceBase<UserSignatureCertificateRequest>;

} // namespace model
} // namespace orchestrator
