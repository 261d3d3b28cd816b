#pragma once

struct ssl_ctx_st;

namespace orchestrator {
namespace api {

// The certificates of OpenSSL's default trust file (the file SSL_CERT_FILE names, else the
// system bundle), parsed once per process and shared, read-only, by the TLS context of every
// connection. OpenSSL on its own parses the whole file again for each context, and the HTTP
// library makes a context for each connection: with the system bundle that was most of the
// time of a request. Another file, or the same file rewritten, is parsed anew.
class SharedTrustStore
{
public:
    SharedTrustStore() = delete;

    // Parses the current default trust file unless that is done already: at start-up, off the
    // GUI thread, so that the first request does not wait for it.
    static void preload();

    // OpenSSL's default trust for the context's own store: the default file's certificates,
    // taken from the shared copy when a verification asks for them, then the default
    // directory and store, as OpenSSL adds them. False when the store takes no lookup.
    static bool addDefaultTrust(ssl_ctx_st* context);
};

} // namespace api
} // namespace orchestrator
