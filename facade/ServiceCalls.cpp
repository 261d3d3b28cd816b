/*
 * Holds the non-template half of ServiceCalls: cancellation through a flag and a token source, and
 * the copy of the jar's cookie that ends every call, whether it succeeded or failed.
 */
#include "ServiceCalls.h"

#include "CookieJar.h"

#include "api/HttpRuntime.h"

ServiceCalls::ServiceCalls(std::shared_ptr<CookieJar> cookies, std::string& cookie)
    : m_cookies(std::move(cookies)), m_cookie(cookie)
{
}

pplx::cancellation_token ServiceCalls::Token() const
{
    return m_cancellation.get_token();
}

void ServiceCalls::Cancel()
{
    // The flag is set before the HTTP cancel so that the failure this cancel causes finds it
    // already set in ConvertFailure.
    m_cancelled = true;
    orchestrator::api::HttpRuntime::cancel(m_cancellation);
}

void ServiceCalls::ThrowIfCancelled() const
{
    if (m_cancelled) {
        throw pplx::task_canceled();
    }
}

void ServiceCalls::EndCall()
{
    m_cookie = m_cookies->Value();
}

void ServiceCalls::ConvertFailure(const FailurePolicy& policy, const std::exception_ptr& failure)
{
    EndCall();
    // The HTTP library ends a cancelled request as a failed connection: it is told apart here.
    policy.Handle(m_cancelled ? std::make_exception_ptr(pplx::task_canceled()) : failure);
}
