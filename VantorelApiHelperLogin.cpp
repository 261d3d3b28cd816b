/*
 * Signs a user in with two service calls around one FIDO2 assertion. It fetches the assertion
 * parameters for the e-mail address and refuses a relying party that does not match the configured
 * server. It then has the authenticator sign client data built from the server's challenge and
 * origin, and sends the result back for the token that becomes `authorization`. BearerWithheld
 * keeps any earlier bearer value off both calls. The base64url encoders used for the login request
 * are here as well.
 */
#include "VantorelApiHelper.h"

#include "FailurePolicy.h"
#include "Fido2Assertion.h"
#include "Fido2ClientData.h"
#include "RelyingPartyCheck.h"
#include "ServiceCalls.h"
#include "Utf8Text.h"
#include "msg_exception.h"

#include "api/ApiConfiguration.h"
#include "api/LoginControllerApi.h"
#include "model/FIDO2ParametersResource.h"
#include "model/LoginResource.h"
#include "model/UserLoginRequest.h"

#include "webauthn.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <exception>
#include <vector>

using orchestrator::api::ApiConfiguration;
using orchestrator::api::LoginControllerApi;
using orchestrator::model::UserLoginRequest;

namespace {

// The parameters call answers with this status for an unknown address.
constexpr int HTTP_BAD_REQUEST = 400;
// Size of the first, stack-held try. Unpadded, 767 bytes take 1023 characters, so with a NUL they
// fill 1024, and anything longer goes to the second try.
constexpr std::size_t TEXT_BUFFER_SIZE = 1024;

// Keeps the bearer value of an earlier run off the login requests, and puts it back whatever
// the outcome: the login authenticates by its assertion, and a failed login changes nothing.
class BearerWithheld {
public:
    explicit BearerWithheld(ApiConfiguration& configuration)
        : m_configuration(configuration), m_bearer(configuration.getApiKey(VantorelApiHelper::AUTHORIZATION_KEY))
    {
        m_configuration.setApiKey(VantorelApiHelper::AUTHORIZATION_KEY, "");
    }
    // Also runs when an exception leaves Login, so a failed login restores the earlier bearer.
    ~BearerWithheld() { m_configuration.setApiKey(VantorelApiHelper::AUTHORIZATION_KEY, m_bearer); }
    BearerWithheld(const BearerWithheld&) = delete;
    BearerWithheld& operator=(const BearerWithheld&) = delete;

private:
    ApiConfiguration& m_configuration;
    const std::string m_bearer;
};

// An empty vector may have no storage, which the encoder refuses: its text is the empty one.
std::string Base64Url(const std::vector<unsigned char>& bytes)
{
    return bytes.empty() ? std::string() : base64_url_encode(bytes.data(), bytes.size());
}

}  // namespace

void VantorelApiHelper::Login(const std::string& email, int timeoutSeconds)
{
    const auto api = std::make_shared<LoginControllerApi>(client);
    // Made before both calls and destroyed on return, after `authorization` is set.
    const BearerWithheld withheld(*configuration);

    const auto parametersPolicy = FailurePolicy(FailurePolicy::ConnectionText::Long)
                                      .RaiseForStatus(HTTP_BAD_REQUEST, ToUtf8(_("User not found: ")) + email);
    const auto parameters = m_calls->Await(parametersPolicy, [&] { return api->getAssertionParameters(email); });

    fido2::AssertionRequest request;
    // One origin text serves the relying-party check and the client data, so both see the same
    // value.
    const std::string originText = fido2::OriginText(parameters->getOrigin());
    request.rpId = parameters->getRpId();
    // An assertion for another relying party must not be relayed to this server. Checked
    // before any authenticator is asked, and before the server's texts reach the log.
    if (!fido2::RelyingPartyBelongsToServer(configuration->getBaseUrl(), request.rpId, originText)) {
        throw msg_exception(ToUtf8(_("The login parameters do not belong to this server.")));
    }
    wxLogMessage("Origin: %s, rpName: %s", originText, request.rpId);
    request.credentialIds = parameters->getCredentials();
    // When the server sends no flag, the request keeps its own default.
    if (parameters->uvIsSet()) {
        request.userVerification = parameters->isUv();
    }
    request.clientData = fido2::ClientDataText(parameters->getChallenge(), originText);
    // Blocks the calling thread for up to timeoutSeconds.
    const fido2::Assertion assertion = fido2::GetAssertion(request, timeoutSeconds);

    const auto loginRequest = std::make_shared<UserLoginRequest>();
    // The client data travels as the exact bytes the authenticator signed.
    loginRequest->setClientDataJSON(base64_url_encode(reinterpret_cast<const unsigned char*>(request.clientData.data()),
                                                      request.clientData.size()));
    loginRequest->setAuthenticatorData(Base64Url(assertion.authenticatorData));
    loginRequest->setSignature(Base64Url(assertion.signature));
    loginRequest->setCredentialId(Base64Url(assertion.credentialId));
    const auto loginPolicy = FailurePolicy(FailurePolicy::ConnectionText::Short)
                                 .LogFailedAnswers(wxLOG_Warning)
                                 .LogFailedConnections(wxLOG_Warning);
    const auto login = m_calls->Await(loginPolicy, [&] { return api->login(loginRequest); });
    // Only the member changes: the withheld bearer is then put back into the configuration, so the
    // new one travels from the next SetAuthorization on.
    authorization = "Bearer " + login->getToken();
}

std::string base64_url_encode(const webauthn_buf* buffer)
{
    if (buffer == nullptr) {
        throw std::exception();
    }
    std::array<char, TEXT_BUFFER_SIZE> text{};
    std::size_t length = text.size();
    // A zero result means success, with `length` then holding the text's length.
    if (webauthn_base64_url_encode(buffer->ptr, buffer->len, text.data(), &length) == 0) {
        return std::string(text.data(), length);
    }
    // The length is now the size needed, the NUL included.
    std::vector<char> larger(length, '\0');
    std::size_t largerLength = larger.size();
    // If the second try fails as well, a plain std::exception is raised.
    if (webauthn_base64_url_encode(buffer->ptr, buffer->len, larger.data(), &largerLength) != 0) {
        throw std::exception();
    }
    return std::string(larger.data(), largerLength);
}

std::string base64_url_encode(const unsigned char* data, size_t len)
{
    // Wraps the range without copying it, and passes the buffer to the overload above.
    const webauthn_buf buffer{len, const_cast<unsigned char*>(data)};
    return base64_url_encode(&buffer);
}
