// The facade's user and signing-certificate operations.
#include "VantorelApiHelper.h"

#include "FailurePolicy.h"
#include "ServiceCalls.h"
#include "Utf8Text.h"
#include "msg_exception.h"

#include "api/UserControllerApi.h"
#include "api/UserSignatureCertificateControllerApi.h"
#include "model/CSRParametersResource.h"
#include "model/PaginationResourceUserResource.h"
#include "model/UserResource.h"
#include "model/UserSignatureCertificateRequest.h"
#include "model/UserSignatureCertificateResource.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

using orchestrator::api::UserControllerApi;
using orchestrator::api::UserSignatureCertificateControllerApi;
using orchestrator::model::CSRParametersResource;
using orchestrator::model::PaginationResourceUserResource;
using orchestrator::model::UserResource;
using orchestrator::model::UserSignatureCertificateRequest;

namespace {

const char* const USER_SORT_KEY = "email";
// Pages are numbered from 0. A search reads at most this many, so a service that keeps
// answering with new page numbers cannot hold the caller for ever.
constexpr int MAX_USER_PAGES = 1000;

// A listing that cannot be read to its end fails like a failed answer: "not found" would be
// a guess.
[[noreturn]] void StopUserSearch(const wxString& text)
{
    wxLogMessage("%s", text);
    throw msg_exception(ToUtf8(text));
}

// The page after the answered one, as the service numbers it; a number that does not move on,
// or reaches the cap, ends the search.
int NextUserPage(const PaginationResourceUserResource& page, int requested)
{
    // A page without "pageNumber" reads as page 0: the next request is for page 1, and a later
    // page without one repeats page 0.
    const int answered = page.getPageNumber();
    if (answered < requested) {
        StopUserSearch(
            wxString::Format(_("The user list from the server repeats page %d; the search was stopped."), answered));
    }
    if (answered >= MAX_USER_PAGES - 1) {
        StopUserSearch(wxString::Format(
            _("The user list from the server is longer than %d pages; the search was stopped."), MAX_USER_PAGES));
    }
    return answered + 1;
}

const UserResource* FindByEmail(const std::vector<std::shared_ptr<UserResource>>& users, const std::string& email)
{
    for (const auto& user : users) {
        if (user && user->getEmail() == email) {
            return user.get();
        }
    }
    return nullptr;
}

}  // namespace

std::string VantorelApiHelper::GetCert(const std::string& userId)
{
    SetAuthorization();
    const auto api = std::make_shared<UserSignatureCertificateControllerApi>(client);
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Short)
                            .RaiseForEveryStatus(ToUtf8(_("Unable to retrieve user certificate from the server")))
                            .LogFailedAnswers(wxLOG_Message)
                            .LogFailedConnections(wxLOG_Warning);
    return m_calls->Await(policy, [&] { return api->showCertificate(userId); })->getCertificate();
}

std::shared_ptr<CSRParametersResource> VantorelApiHelper::GetCSRParams(const std::string& userId)
{
    SetAuthorization();
    const auto api = std::make_shared<UserSignatureCertificateControllerApi>(client);
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Short)
                            .LogFailedAnswers(wxLOG_Warning)
                            .LogFailedConnections(wxLOG_Warning);
    return m_calls->Await(policy, [&] { return api->csrParameters(userId); });
}

std::string VantorelApiHelper::GetUserUUID(const std::string& email)
{
    SetAuthorization();
    // Nobody has the empty address; it would only match a user whose record lacks one.
    if (email.empty()) {
        return {};
    }
    const auto api = std::make_shared<UserControllerApi>(client);
    // A failed page fails the search: an empty answer would read as "no such user".
    const auto policy = FailurePolicy(FailurePolicy::ConnectionText::Short)
                            .LogFailedAnswers(wxLOG_Message)
                            .LogFailedConnections(wxLOG_Warning);
    int pageNumber = 0;
    for (;;) {
        const auto page =
            m_calls->Await(policy, [&] { return api->listUsers(pageNumber, std::string(USER_SORT_KEY)); });
        if (page->getData().empty()) {
            return {};
        }
        if (const UserResource* user = FindByEmail(page->getData(), email)) {
            return user->getUid();
        }
        pageNumber = NextUserPage(*page, pageNumber);
    }
}

void VantorelApiHelper::UploadCSR(const std::string& email, const std::string& csr)
{
    SetAuthorization();
    auto request = std::make_shared<UserSignatureCertificateRequest>();
    request->setEmail(email);
    request->setCertificate(csr);
    const auto api = std::make_shared<UserSignatureCertificateControllerApi>(client);
    // The service answers with the certificate it made; it is fetched with GetCert when needed.
    m_calls->Await(FailurePolicy(FailurePolicy::ConnectionText::Short), [&] { return api->uploadCSR(request); });
}
