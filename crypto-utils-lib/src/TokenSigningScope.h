#pragma once

#include "TokenSignContext.h"

#include <mbedtls/pk.h>
#include <mbedtls/pk_internal.h>

// Lends a public key context to the token for one scope. While the scope lives, the context's
// key-type record is a copy whose sign operation is the token callback for its key type, and the
// callback finds `signer` through findTokenSignContext. The key's numbers are not touched. The
// destructor puts the context's own record back, on every path, so the context is freed and used
// like any other afterwards. `signer` must outlive the scope.
class TokenSigningScope {
public:
    TokenSigningScope(mbedtls_pk_context& key, const TokenSignContext& signer);
    ~TokenSigningScope();

    TokenSigningScope(const TokenSigningScope&) = delete;
    TokenSigningScope& operator=(const TokenSigningScope&) = delete;

    // False when the context was not set up or is already lent: then nothing was changed.
    bool active() const noexcept { return m_ownInfo != nullptr; }

private:
    mbedtls_pk_context& m_key;
    const mbedtls_pk_info_t* m_ownInfo = nullptr;
    mbedtls_pk_info_t m_tokenInfo{};
};

// The signing context lent with this key context (the pointer mbed TLS hands to a key type's sign
// operation), or null when none is.
const TokenSignContext* findTokenSignContext(const void* keyContext);
