/*
 * Maps each lent key context to its signer in one mutex-guarded table. The constructor registers
 * the context and installs a copied record carrying the token sign callback. The destructor
 * restores the record and unregisters the context, and the callbacks look up their signer by
 * context pointer.
 */
#include "TokenSigningScope.h"

#include "TokenSignCallbacks.h"

#include <map>
#include <mutex>

namespace {

std::mutex s_lentKeysMutex;
std::map<const void*, const TokenSignContext*> s_lentKeys;

}  // namespace

TokenSigningScope::TokenSigningScope(mbedtls_pk_context& key, const TokenSignContext& signer) : m_key(key)
{
    if (key.pk_info == nullptr || key.pk_ctx == nullptr) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(s_lentKeysMutex);
        // A context already in the table is lent by another scope. Leaving it alone keeps
        // m_ownInfo null, so this scope's destructor restores nothing.
        if (!s_lentKeys.emplace(key.pk_ctx, &signer).second) {
            return;
        }
    }
    m_tokenInfo = *key.pk_info;
    m_tokenInfo.sign_func = key.pk_info->type == MBEDTLS_PK_RSA ? vokt_rsa_sign_func : vokt_ec_sign_func;
    m_ownInfo = key.pk_info;
    key.pk_info = &m_tokenInfo;
}

TokenSigningScope::~TokenSigningScope()
{
    if (m_ownInfo == nullptr) {
        return;
    }
    m_key.pk_info = m_ownInfo;
    const std::lock_guard<std::mutex> lock(s_lentKeysMutex);
    s_lentKeys.erase(m_key.pk_ctx);
}

const TokenSignContext* findTokenSignContext(const void* keyContext)
{
    const std::lock_guard<std::mutex> lock(s_lentKeysMutex);
    const auto found = s_lentKeys.find(keyContext);
    return found == s_lentKeys.end() ? nullptr : found->second;
}
