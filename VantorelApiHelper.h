#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace api {
class ApiConfiguration;
class ApiClient;
}  // namespace api
namespace model {
class CSRParametersResource;
}  // namespace model
}  // namespace orchestrator

class CookieJar;
class ServiceCalls;
struct webauthn_buf;

// The signing application's only door to the orchestrator. Each operation is one blocking
// service call that returns a plain value; service and connection failures come out as
// msg_exception with a text for the user. One operation at a time per object: the operation
// waits for its answer, so the object must outlive every call made on it; the client may
// outlive it, which the cookie capture allows for.
class VantorelApiHelper {
public:
    // The orchestrator's test deployment; the Preferences dialog proposes the same value.
    static const char* const DEFAULT_BASE_URL;
    // The API key under which the bearer value travels.
    static const char* const AUTHORIZATION_KEY;

    VantorelApiHelper();
    virtual ~VantorelApiHelper();

    // One client and one cookie per facade: it is not copied.
    VantorelApiHelper(const VantorelApiHelper&) = delete;
    VantorelApiHelper& operator=(const VantorelApiHelper&) = delete;

    // A base URL on another origin (scheme, host, port) forgets the recorded cookie and the
    // bearer value: they belong to the server that set them.
    void SetBaseURL(const std::string& url);
    void SetAuthorization();

    std::string GetUpdateUrl(const std::string& appId, const std::string& version);
    bool AcceptForSigning(const std::string& token);
    bool VerifyDocumentReadyForSigning(const std::string& token);
    // The same, giving the document's name from a ready answer (empty when it names none), so
    // that the user sees what is about to be signed.
    bool VerifyDocumentReadyForSigning(const std::string& token, std::string& documentName);
    std::shared_ptr<std::vector<unsigned char>> GetDocumentHash(const std::string& token);
    void UploadDocumentSignature(const std::string& token, const std::vector<unsigned char>& signature);

    // Users and their signing certificates (VantorelApiHelperUsers.cpp).
    std::string GetCert(const std::string& userId);
    std::shared_ptr<orchestrator::model::CSRParametersResource> GetCSRParams(const std::string& userId);
    // The uid of the user with exactly this e-mail address; empty when the service has no such
    // user. A listing that fails, or that cannot be read to its end, raises msg_exception.
    std::string GetUserUUID(const std::string& email);
    void UploadCSR(const std::string& email, const std::string& csr);

    // Signs a user in with a FIDO2 authenticator (VantorelApiHelperLogin.cpp), waiting up to
    // timeoutSeconds for one to be plugged in; on success `authorization` holds the bearer
    // value the service issued.
    void Login(const std::string& email, int timeoutSeconds);

    // Starts, off the calling thread, what the first request of the process would otherwise
    // wait for: the HTTP library's threads and the parsed trust store. Early at start-up.
    static void StartHttpRuntime();
    // For the end of the process, once no facade is left: waits, at most `limit`, until the HTTP
    // library has let go of every request (a cancelled one may still hold its connection on the
    // library's threads), so that nothing of it runs while the process exits. True when none is
    // left.
    static bool WaitForRequestsToEnd(std::chrono::milliseconds limit);

    // Ends the call in flight at once and refuses every later one, each failing as a cancelled
    // task (pplx::task_canceled, which the operations' failure rules treat like any other
    // failure that is neither an answer nor a connection): for a window that is closing, whose
    // workers must not wait for an answer. Safe from any thread.
    void CancelCalls();

    std::shared_ptr<orchestrator::api::ApiConfiguration> configuration;
    std::shared_ptr<orchestrator::api::ApiClient> client;
    // The cookie last set by the service, as it stood when the last operation returned.
    std::string cookie;
    // "Bearer " followed by the JWT; written by the launch-URL handler.
    std::string authorization;

private:
    std::shared_ptr<CookieJar> m_cookies;
    // Each operation's service call runs through it (ServiceCalls.h).
    const std::unique_ptr<ServiceCalls> m_calls;
};

// Unpadded base64url (RFC 4648 section 5) of a FIDO2 wrapper buffer's len bytes, or of a byte
// range; a buffer without storage is a plain std::exception.
std::string base64_url_encode(const webauthn_buf* buffer);
std::string base64_url_encode(const unsigned char* data, size_t len);
