#pragma once

#include <cpprest/http_msg.h>
#include <pplx/pplxcancellation_token.h>
#include <pplx/pplxtasks.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace orchestrator {
namespace api {

// The total time one request may take, from its sending to the end of its answer's body. The
// HTTP library's timeout starts again with every piece of an answer that arrives, so a server
// that trickles its answer would hold the request for ever. Once the bound has passed, the
// request is cancelled on the task pool's thread (HttpRuntime::cancel) and fails as the
// library's timeout makes it fail at the same point of the exchange.
class RequestBound : public std::enable_shared_from_this<RequestBound>
{
public:
    // Ten timeouts: more than the few steps before an answer's body (connection, handshake,
    // request, status line, headers) take together when each keeps within the timeout, so
    // that the bound ends answers that keep arriving. Five minutes for the library's default
    // timeout of 30 s.
    static constexpr int TIMEOUTS_PER_BOUND = 10;
    static constexpr std::chrono::minutes LONGEST{5};

    // TIMEOUTS_PER_BOUND times the configured timeout, at most LONGEST.
    static std::chrono::milliseconds forTimeout(std::chrono::microseconds timeout);

    // Starts the clock on the task pool. The request is to be sent with token(), which
    // callerToken cancels as well.
    static std::shared_ptr<RequestBound> start(const pplx::cancellation_token& callerToken,
                                               std::chrono::milliseconds bound);

    RequestBound(const RequestBound&) = delete;
    RequestBound& operator=(const RequestBound&) = delete;
    // Stops the clock and lets go of the caller's token.
    ~RequestBound();

    pplx::cancellation_token token() const;

    // For the continuation of the request sent with token(): the answer as its reader gets it,
    // without a body stream yet (the caller gives it the one the library writes into). Its body
    // ends when the library's does, which stops the clock, as does a failed request. A failure
    // that the bound caused is raised, and ends the body, as the timeout's.
    web::http::http_response answer(pplx::task<web::http::http_response> sent);

private:
    class Clock;

    RequestBound(const pplx::cancellation_token& callerToken, std::chrono::milliseconds bound);

    void expire();
    void stop();
    std::exception_ptr failure(const std::exception_ptr& cause, const std::string& timeoutText) const;

    const pplx::cancellation_token m_callerToken;
    const pplx::cancellation_token_source m_source;
    pplx::cancellation_token_registration m_callerLink;
    std::atomic<bool> m_expired{false};
    std::unique_ptr<Clock> m_clock;
};

} // namespace api
} // namespace orchestrator
