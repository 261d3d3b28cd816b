/*
 * Builds one HTTP client over a shared configuration and cookie jar, and runs the update and
 * signing-session operations through it. Most operations first copy `authorization` into the
 * configuration with SetAuthorization, then make an endpoint object over the shared client, choose
 * a FailurePolicy and hand the call to m_calls, which blocks until the answer or a msg_exception.
 * Cookies from every response reach the jar through the client's response handler. SetBaseURL
 * drops the cookie and bearer value whenever the origin changes.
 */
#include "VantorelApiHelper.h"

#include "CookieJar.h"
#include "FailurePolicy.h"
#include "ServerOrigin.h"
#include "ServiceCalls.h"
#include "Utf8Text.h"
#include "msg_exception.h"

#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "api/HttpRuntime.h"
#include "api/SignatureSessionControllerApi.h"
#include "api/UpdateControllerApi.h"
#include "model/BinaryResource.h"
#include "model/SessionReadyForSigningResource.h"
#include "model/UpdateResource.h"

#include <cpprest/http_msg.h>
#include <pplx/pplxtasks.h>

#include <wx/base64.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/string.h>

using orchestrator::api::ApiClient;
using orchestrator::api::ApiConfiguration;
using orchestrator::api::SignatureSessionControllerApi;
using orchestrator::api::UpdateControllerApi;
using orchestrator::model::BinaryResource;

const char* const VantorelApiHelper::DEFAULT_BASE_URL = "https://orchestrator-test.vantorel.com";
// SetBaseURL and the login's BearerWithheld clear the bearer under this same key, and
// SetAuthorization writes it.
const char* const VantorelApiHelper::AUTHORIZATION_KEY = "Authorization";

namespace {

const char* const USER_AGENT = "Vantorel Enroller";
const char* const SET_COOKIE_HEADER = "Set-Cookie";
// Bytes decodeDocumentHash requires: 32 bytes are 11 Base64 groups, which makes 44 characters
// ending in one "=".
constexpr std::size_t DOCUMENT_HASH_SIZE = 32;
// Raised with its own text by AcceptForSigning.
constexpr int HTTP_UNAUTHORIZED = 401;
// Taken by VerifyDocumentReadyForSigning as an answer, not a failure.
constexpr int HTTP_NOT_FOUND = 404;

// The hash is signed as it stands: anything but exactly 32 strictly encoded bytes would sign
// something other than the document the service names, so it is refused. The decoder ignores
// the unused bits of the last group; requiring the one canonical text (RFC 4648, 3.5) keeps
// one hash to one text.
std::shared_ptr<std::vector<unsigned char>> decodeDocumentHash(const std::string& base64)
{
    const wxMemoryBuffer decoded = wxBase64Decode(base64.data(), base64.size(), wxBase64DecodeMode_Strict);
    if (decoded.GetDataLen() != DOCUMENT_HASH_SIZE ||
        ToUtf8(wxBase64Encode(decoded.GetData(), decoded.GetDataLen())) != base64) {
        throw msg_exception(ToUtf8(_("The document hash received from the server is not valid.")));
    }
    // Exactly DOCUMENT_HASH_SIZE bytes are copied into a vector of the caller's own, since the
    // decoded buffer is freed on return.
    const auto* bytes = static_cast<const unsigned char*>(decoded.GetData());
    return std::make_shared<std::vector<unsigned char>>(bytes, bytes + DOCUMENT_HASH_SIZE);
}

}  // namespace

// The jar is built from the configuration and the call runner from the jar and `cookie`, so this
// initialiser order must match the members' declared order.
VantorelApiHelper::VantorelApiHelper()
    : configuration(std::make_shared<ApiConfiguration>()),
      m_cookies(std::make_shared<CookieJar>(configuration)),
      m_calls(std::make_unique<ServiceCalls>(m_cookies, cookie))
{
    configuration->setBaseUrl(DEFAULT_BASE_URL);
    configuration->setUserAgent(USER_AGENT);
    client = std::make_shared<ApiClient>(configuration);
    // m_calls->Cancel, and with it CancelCalls, reaches requests through this token.
    client->setCancellationToken(m_calls->Token());
    // The handler holds the jar, not this object: the client can outlive the facade.
    client->setResponseHandler([cookies = m_cookies](unsigned short, const web::http::http_headers& headers) {
        // Only Set-Cookie is read and the status is ignored, so a response without that header
        // leaves the jar as it was.
        const auto found = headers.find(SET_COOKIE_HEADER);
        if (found != headers.end()) {
            cookies->Record(found->second);
        }
    });
}

VantorelApiHelper::~VantorelApiHelper() = default;

void VantorelApiHelper::SetBaseURL(const std::string& url)
{
    // A new path on the same scheme, host and port keeps both the cookie and the bearer value.
    if (!ServerOrigin::SameOrigin(configuration->getBaseUrl(), url)) {
        m_cookies->Forget();
        cookie.clear();
        // The bearer was issued for the server left behind: no later request may carry it.
        authorization.clear();
        // The configuration's copy is cleared too, since it would otherwise travel until the next
        // SetAuthorization.
        configuration->setApiKey(AUTHORIZATION_KEY, std::string());
    }
    configuration->setBaseUrl(url);
}

void VantorelApiHelper::SetAuthorization()
{
    // An empty value is still written after the warning, replacing any earlier one.
    if (authorization.empty()) {
        wxLogWarning("Jwt is empty.");
    }
    configuration->setApiKey(AUTHORIZATION_KEY, authorization);
}

void VantorelApiHelper::StartHttpRuntime()
{
    orchestrator::api::HttpRuntime::start();
}

bool VantorelApiHelper::WaitForRequestsToEnd(std::chrono::milliseconds limit)
{
    return orchestrator::api::HttpRuntime::waitForRequests(limit);
}

void VantorelApiHelper::CancelCalls()
{
    m_calls->Cancel();
}

std::string VantorelApiHelper::GetUpdateUrl(const std::string& appId, const std::string& version)
{
    const auto api = std::make_shared<UpdateControllerApi>(client);
    // No SetAuthorization here: this query sends whatever bearer the configuration already holds.
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Short).HideOtherFailures();
    return m_calls->Await(policy, [&] { return api->updateUrl(appId, version); })->getUrl();
}

bool VantorelApiHelper::AcceptForSigning(const std::string& token)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Long)
                            .RaiseForStatus(HTTP_UNAUTHORIZED, ToUtf8(_("Authentication with the server failed.")));
    m_calls->Await(policy, [&] { return api->acceptSignature(token); });
    // A failure never reaches this line, since Await raises it, so the result is always true.
    return true;
}

bool VantorelApiHelper::VerifyDocumentReadyForSigning(const std::string& token)
{
    std::string documentName;
    // The name from a ready answer is discarded.
    return VerifyDocumentReadyForSigning(token, documentName);
}

bool VantorelApiHelper::VerifyDocumentReadyForSigning(const std::string& token, std::string& documentName)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    // 404 is the service's "not yet".
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Long).AnswerForStatus(HTTP_NOT_FOUND);
    // A 404 gives nullopt. Every other failure is still raised through the policy.
    const auto ready = m_calls->AwaitAnswer(policy, [&] { return api->readyForSigning(token); });
    if (!ready) {
        return false;
    }
    documentName = (*ready)->getName();
    return true;
}

std::shared_ptr<std::vector<unsigned char>> VantorelApiHelper::GetDocumentHash(const std::string& token)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    const FailurePolicy policy(FailurePolicy::ConnectionText::Long);
    // Await raises on any failure, so the answered resource is always there to read.
    const std::string data = m_calls->Await(policy, [&] { return api->downloadDocumentHash(token); })->getData();
    // Runs before the log line, so a bad hash raises msg_exception and is never logged.
    auto hash = decodeDocumentHash(data);
    // Logged once known to be plain Base64, so the server cannot write lines of its own into the log.
    wxLogDebug("Signing hash %s", data);
    return hash;
}

void VantorelApiHelper::UploadDocumentSignature(const std::string& token, const std::vector<unsigned char>& signature)
{
    SetAuthorization();
    // Standard Base64 with padding from the wx encoder, unlike the login's unpadded base64url.
    const std::string base64 = ToUtf8(wxBase64Encode(signature.data(), signature.size()));
    wxLogDebug("Sending sig %s", base64);
    auto resource = std::make_shared<BinaryResource>();
    resource->setData(base64);
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    m_calls->Await(FailurePolicy(FailurePolicy::ConnectionText::Long),
                   [&] { return api->uploadSignature(token, resource); });
}
