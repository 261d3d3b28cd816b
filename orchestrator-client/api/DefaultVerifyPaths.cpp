// The HTTP library makes a TLS context for every connection and asks OpenSSL for its default
// trust before any callback of ours sees the context; OpenSSL would parse the whole trust file
// each time. A program that links this file answers that call itself, ahead of libssl: the
// same trust, with the file parsed once per process (SharedTrustStore).
#include "api/SharedTrustStore.h"

#include <openssl/ssl.h>

extern "C" int SSL_CTX_set_default_verify_paths(SSL_CTX* context)
{
    try
    {
        return orchestrator::api::SharedTrustStore::addDefaultTrust(context) ? 1 : 0;
    }
    catch (...)
    {
        return 0;
    }
}
