#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orchestrator {
namespace api {
class ApiConfiguration;
class ApiClient;
}  // namespace api
}  // namespace orchestrator

class FailurePolicy;

// The signing application's only door to the orchestrator. Each operation is one blocking
// service call that returns a plain value; service and connection failures come out as
// msg_exception with a text for the user. One operation at a time per object: the operation
// waits for its answer, so the object must outlive every call made on it.
class VantorelApiHelper
{
public:
    // The orchestrator's test deployment; the Preferences dialog proposes the same value.
    static const char* const DEFAULT_BASE_URL;

    VantorelApiHelper();
    virtual ~VantorelApiHelper();

    // The cookie capture inside the client refers to this object: it must not be copied.
    VantorelApiHelper(const VantorelApiHelper&) = delete;
    VantorelApiHelper& operator=(const VantorelApiHelper&) = delete;

    // A base URL on another origin (scheme, host, port) forgets the recorded cookie: it
    // belongs to the server that set it.
    void SetBaseURL(const std::string& url);
    void SetAuthorization();

    std::string GetUpdateUrl(const std::string& appId, const std::string& version);
    bool AcceptForSigning(const std::string& token);
    bool VerifyDocumentReadyForSigning(const std::string& token);
    std::shared_ptr<std::vector<unsigned char>> GetDocumentHash(const std::string& token);
    void UploadDocumentSignature(const std::string& token, const std::vector<unsigned char>& signature);

    std::shared_ptr<orchestrator::api::ApiConfiguration> configuration;
    std::shared_ptr<orchestrator::api::ApiClient> client;
    std::string cookie;
    // "Bearer " followed by the JWT; written by the launch-URL handler.
    std::string authorization;

private:
    // One service call of an operation, failures converted by the policy (ServiceCall.h).
    template <typename MakeTask>
    auto Await(const FailurePolicy& policy, MakeTask&& makeTask);
    template <typename MakeTask>
    auto AwaitAnswer(const FailurePolicy& policy, MakeTask&& makeTask);
    // Raises what the failure of a call becomes; returns only when it is the operation's answer.
    void ConvertFailure(const FailurePolicy& policy, const std::exception_ptr& failure) const;

    void RecordCookie(const std::string& value);
    void ForgetCookie();

    // The cookie is recorded on an HTTP task thread while SetBaseURL runs on the GUI thread.
    std::mutex m_cookieMutex;
};
