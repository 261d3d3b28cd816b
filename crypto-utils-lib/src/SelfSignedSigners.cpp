/*
 * Keeps its own reference to each accepted certificate and answers by X509_cmp equality, not by
 * pointer.
 */
#include "SelfSignedSigners.h"

#include <algorithm>

void SelfSignedSigners::add(X509* certificate)
{
    // A null certificate, or one whose reference count could not be raised, is silently not added.
    if (certificate != nullptr && X509_up_ref(certificate) == 1) {
        m_certificates.emplace_back(certificate);
    }
}

bool SelfSignedSigners::contains(const X509* certificate) const
{
    return std::any_of(m_certificates.begin(), m_certificates.end(),
                       [certificate](const X509Ptr& accepted) { return X509_cmp(accepted.get(), certificate) == 0; });
}
