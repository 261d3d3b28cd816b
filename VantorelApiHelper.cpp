#include "VantorelApiHelper.h"

#include "msg_exception.h"
#include "serverorigin.h"
#include "utf8text.h"

#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "api/ApiException.h"
#include "api/SignatureSessionControllerApi.h"
#include "api/UpdateControllerApi.h"
#include "model/BinaryResource.h"
#include "model/SessionReadyForSigningResource.h"
#include "model/UpdateResource.h"

#include <cpprest/http_msg.h>

#include <wx/base64.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/string.h>

using orchestrator::api::ApiClient;
using orchestrator::api::ApiConfiguration;
using orchestrator::api::ApiException;
using orchestrator::api::SignatureSessionControllerApi;
using orchestrator::api::UpdateControllerApi;
using orchestrator::model::BinaryResource;

const char* const VantorelApiHelper::DEFAULT_BASE_URL = "https://orchestrator-test.vantorel.com";

namespace {

const char* const USER_AGENT = "Vantorel Enroller";
const char* const AUTHORIZATION_KEY = "Authorization";
const char* const COOKIE_HEADER = "Cookie";
const char* const SET_COOKIE_HEADER = "Set-Cookie";
constexpr std::size_t DOCUMENT_HASH_SIZE = 32;
constexpr int HTTP_UNAUTHORIZED = 401;
constexpr int HTTP_NOT_FOUND = 404;

int statusOf(const ApiException& error)
{
    return error.error_code().value();
}

std::string apiErrorText(const ApiException& error)
{
    return ToUtf8(wxString::Format(_("API error: %s Error Code: %d"), wxString::FromUTF8(error.what()),
                                   statusOf(error)));
}

std::string longConnectionText(const web::http::http_exception& error)
{
    return ToUtf8(_("Connection error - ensure that your internet connection works: ") +
                  wxString::FromUTF8(error.what()));
}

std::string shortConnectionText(const web::http::http_exception& error)
{
    return ToUtf8(_("Connection error: ") + wxString::FromUTF8(error.what()));
}

// Waits for one service call; its failures become msg_exception with the API error text or
// the long connection text, anything else passes through.
template <typename Call>
auto waitForAnswer(Call&& call) -> decltype(call().get())
{
    try {
        return call().get();
    } catch (const ApiException& error) {
        throw msg_exception(apiErrorText(error));
    } catch (const web::http::http_exception& error) {
        throw msg_exception(longConnectionText(error));
    }
}

// The hash is signed as it stands: anything but exactly 32 strictly encoded bytes would sign
// something other than the document the service names, so it is refused.
std::shared_ptr<std::vector<unsigned char>> decodeDocumentHash(const std::string& base64)
{
    const wxMemoryBuffer decoded = wxBase64Decode(base64.data(), base64.size(), wxBase64DecodeMode_Strict);
    if (decoded.GetDataLen() != DOCUMENT_HASH_SIZE) {
        throw msg_exception(ToUtf8(_("The document hash received from the server is not valid.")));
    }
    const auto* bytes = static_cast<const unsigned char*>(decoded.GetData());
    return std::make_shared<std::vector<unsigned char>>(bytes, bytes + DOCUMENT_HASH_SIZE);
}

}  // namespace

VantorelApiHelper::VantorelApiHelper()
    : configuration(std::make_shared<ApiConfiguration>())
{
    configuration->setBaseUrl(DEFAULT_BASE_URL);
    configuration->setUserAgent(USER_AGENT);
    client = std::make_shared<ApiClient>(configuration);
    client->setResponseHandler([this](unsigned short, const web::http::http_headers& headers) {
        const auto found = headers.find(SET_COOKIE_HEADER);
        if (found != headers.end()) {
            RecordCookie(found->second);
        }
    });
}

VantorelApiHelper::~VantorelApiHelper() = default;

void VantorelApiHelper::RecordCookie(const std::string& value)
{
    const std::lock_guard<std::mutex> lock(m_cookieMutex);
    cookie = value;
    configuration->setDefaultHeader(COOKIE_HEADER, cookie);
}

void VantorelApiHelper::SetBaseURL(const std::string& url)
{
    const std::lock_guard<std::mutex> lock(m_cookieMutex);
    const bool cookieRecorded = configuration->getDefaultHeaders().count(COOKIE_HEADER) != 0;
    if (cookieRecorded && !ServerOrigin::SameOrigin(configuration->getBaseUrl(), url)) {
        ForgetCookie();
    }
    configuration->setBaseUrl(url);
}

// Called between operations only, with the cookie lock held.
void VantorelApiHelper::ForgetCookie()
{
    cookie.clear();
    configuration->removeDefaultHeader(COOKIE_HEADER);
}

void VantorelApiHelper::SetAuthorization()
{
    if (authorization.empty()) {
        wxLogWarning("Jwt is empty.");
    }
    configuration->setApiKey(AUTHORIZATION_KEY, authorization);
}

std::string VantorelApiHelper::GetUpdateUrl(const std::string& appId, const std::string& version)
{
    const auto api = std::make_shared<UpdateControllerApi>(client);
    try {
        return api->updateUrl(appId, version).get()->getUrl();
    } catch (const ApiException& error) {
        throw msg_exception(apiErrorText(error));
    } catch (const web::http::http_exception& error) {
        throw msg_exception(shortConnectionText(error));
    } catch (const std::exception&) {
        throw std::exception();
    }
}

bool VantorelApiHelper::AcceptForSigning(const std::string& token)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    try {
        api->acceptSignature(token).get();
    } catch (const ApiException& error) {
        if (statusOf(error) == HTTP_UNAUTHORIZED) {
            throw msg_exception(ToUtf8(_("Authentication with the server failed.")));
        }
        throw msg_exception(apiErrorText(error));
    } catch (const web::http::http_exception& error) {
        throw msg_exception(longConnectionText(error));
    }
    return true;
}

bool VantorelApiHelper::VerifyDocumentReadyForSigning(const std::string& token)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    try {
        api->readyForSigning(token).get();
    } catch (const ApiException& error) {
        if (statusOf(error) == HTTP_NOT_FOUND) {
            return false;
        }
        throw msg_exception(apiErrorText(error));
    } catch (const web::http::http_exception& error) {
        throw msg_exception(longConnectionText(error));
    }
    return true;
}

std::shared_ptr<std::vector<unsigned char>> VantorelApiHelper::GetDocumentHash(const std::string& token)
{
    SetAuthorization();
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    const std::string data = waitForAnswer([&] { return api->downloadDocumentHash(token); })->getData();
    auto hash = decodeDocumentHash(data);
    // Logged once known to be plain Base64, so the server cannot write lines of its own into the log.
    wxLogDebug("Signing hash %s", data);
    return hash;
}

void VantorelApiHelper::UploadDocumentSignature(const std::string& token, const std::vector<unsigned char>& signature)
{
    SetAuthorization();
    const std::string base64 = ToUtf8(wxBase64Encode(signature.data(), signature.size()));
    wxLogDebug("Sending sig %s", base64);
    auto resource = std::make_shared<BinaryResource>();
    resource->setData(base64);
    const auto api = std::make_shared<SignatureSessionControllerApi>(client);
    waitForAnswer([&] { return api->uploadSignature(token, resource); });
}
