#include "api/HttpRuntime.h"

#include "api/SharedTrustStore.h"

#include <openssl/ssl.h>
#include <pplx/threadpool.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orchestrator {
namespace api {

namespace {

constexpr std::chrono::milliseconds POLL_INTERVAL(5);

// The requests handed to the library that it may still hold.
class OpenRequests
{
public:
    void add(const std::shared_ptr<web::http::details::_http_request>& request)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropEnded();
        m_requests.push_back(request);
    }

    bool empty()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropEnded();
        return m_requests.empty();
    }

private:
    void dropEnded()
    {
        m_requests.erase(
            std::remove_if(m_requests.begin(), m_requests.end(), [](const auto& request) { return request.expired(); }),
            m_requests.end());
    }

    std::mutex m_mutex;
    std::vector<std::weak_ptr<web::http::details::_http_request>> m_requests;
};

// Never destroyed: exit handlers may still find requests in it.
OpenRequests& openRequests()
{
    static OpenRequests* const requests = std::make_unique<OpenRequests>().release();
    return *requests;
}

} // namespace

void HttpRuntime::prepare(std::size_t poolThreads)
{
    static std::once_flag prepared;
    std::call_once(prepared, [poolThreads] {
        OPENSSL_init_ssl(0, nullptr);
        try
        {
            crossplat::threadpool::initialize_with_threads(poolThreads);
        }
        catch (const std::exception&)
        {
            // The program made the pool itself, at the size it chose.
        }
        openRequests();
    });
}

void HttpRuntime::start()
{
    prepare();
    crossplat::threadpool::shared_instance().service().post([] {
        SharedTrustStore::preload();
        // The first TLS context fetches OpenSSL's algorithms; later ones find them cached.
        SSL_CTX_free(SSL_CTX_new(TLS_client_method()));
    });
}

void HttpRuntime::cancel(pplx::cancellation_token_source source)
{
    prepare();
    crossplat::threadpool::shared_instance().service().post([source]() mutable { source.cancel(); });
}

void HttpRuntime::track(const web::http::http_request& request)
{
    openRequests().add(request._get_impl());
}

bool HttpRuntime::waitForRequests(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!openRequests().empty())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

} // namespace api
} // namespace orchestrator
