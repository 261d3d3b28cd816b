#include "api/RequestBound.h"

#include "api/HttpRuntime.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/steady_timer.hpp>
#include <pplx/threadpool.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace orchestrator {
namespace api {

namespace {

// What the library's timeout gives where the bound can cut the exchange (cpprestsdk 2.10.18):
// waiting for the answer's head, between two pieces of a chunked body, and within a body of
// declared length.
const std::string HEAD_TIMEOUT_TEXT = "Failed to read HTTP status line";
const std::string CHUNKED_BODY_TIMEOUT_TEXT = "Retrieving message chunk header";
const std::string BODY_TIMEOUT_TEXT = "Failed to read response body";

bool isChunked(const web::http::http_headers& headers)
{
    const auto encoding = headers.find(web::http::header_names::transfer_encoding);
    return encoding != headers.end() && boost::algorithm::icontains(encoding->second, "chunked");
}

// How the library ends a request whose token was cancelled, whatever it was doing.
bool isCancellation(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const web::http::http_exception& error)
    {
        return error.error_code() == std::errc::operation_canceled;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

// A timer on the task pool: its expiry runs on the pool's thread, like every handler there.
class RequestBound::Clock
{
public:
    explicit Clock(std::chrono::milliseconds bound)
        : m_timer(crossplat::threadpool::shared_instance().service(), bound)
    {
    }

    template <typename Handler>
    void wait(Handler handler)
    {
        m_timer.async_wait(std::move(handler));
    }

    // A wait not yet ended ends at once, as stopped.
    void stop() { m_timer.cancel(); }

private:
    boost::asio::steady_timer m_timer;
};

std::chrono::milliseconds RequestBound::forTimeout(std::chrono::microseconds timeout)
{
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(timeout * TIMEOUTS_PER_BOUND);
    return std::min<std::chrono::milliseconds>(bound, LONGEST);
}

std::shared_ptr<RequestBound> RequestBound::start(const pplx::cancellation_token& callerToken,
                                                  std::chrono::milliseconds bound)
{
    HttpRuntime::prepare();
    std::shared_ptr<RequestBound> started(new RequestBound(callerToken, bound));
    started->m_clock->wait([weak = std::weak_ptr<RequestBound>(started)](const boost::system::error_code& error) {
        const std::shared_ptr<RequestBound> running = weak.lock();
        if (!error && running)
        {
            running->expire();
        }
    });
    return started;
}

RequestBound::RequestBound(const pplx::cancellation_token& callerToken, std::chrono::milliseconds bound)
    : m_callerToken(callerToken)
    , m_clock(std::make_unique<Clock>(bound))
{
    if (m_callerToken.is_cancelable())
    {
        // The caller's cancellation already runs on the task pool's thread (HttpRuntime::cancel).
        m_callerLink = m_callerToken.register_callback([source = m_source] { source.cancel(); });
    }
}

RequestBound::~RequestBound()
{
    stop();
}

pplx::cancellation_token RequestBound::token() const
{
    return m_source.get_token();
}

web::http::http_response RequestBound::answer(pplx::task<web::http::http_response> sent)
{
    web::http::http_response received;
    try
    {
        received = sent.get();
    }
    catch (...)
    {
        stop();
        std::rethrow_exception(failure(std::current_exception(), HEAD_TIMEOUT_TEXT));
    }

    // The library ends its own answer's body, so the reader gets a copy whose body ends here.
    web::http::http_response bounded(received.status_code());
    bounded.set_reason_phrase(received.reason_phrase());
    bounded.headers() = received.headers();
    const std::string& timeoutText = isChunked(received.headers()) ? CHUNKED_BODY_TIMEOUT_TEXT : BODY_TIMEOUT_TEXT;
    pplx::create_task(received._get_impl()->_get_data_available())
        .then(
            [self = shared_from_this(), body = bounded._get_impl(), timeoutText](pplx::task<utility::size64_t> ended) {
                self->stop();
                try
                {
                    body->_complete(ended.get());
                }
                catch (...)
                {
                    body->_complete(0, self->failure(std::current_exception(), timeoutText));
                }
            });
    return bounded;
}

void RequestBound::expire()
{
    m_expired = true;
    HttpRuntime::cancel(m_source);
}

void RequestBound::stop()
{
    m_clock->stop();
    if (m_callerLink != pplx::cancellation_token_registration())
    {
        m_callerToken.deregister_callback(m_callerLink);
        m_callerLink = pplx::cancellation_token_registration();
    }
}

std::exception_ptr RequestBound::failure(const std::exception_ptr& cause, const std::string& timeoutText) const
{
    // A cancellation by the caller stays one, even when the bound has passed meanwhile.
    if (!m_expired || m_callerToken.is_canceled() || !isCancellation(cause))
    {
        return cause;
    }
    return std::make_exception_ptr(web::http::http_exception(std::make_error_code(std::errc::timed_out), timeoutText));
}

} // namespace api
} // namespace orchestrator
