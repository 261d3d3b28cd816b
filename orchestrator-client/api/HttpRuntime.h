#pragma once

#include <cpprest/http_msg.h>
#include <pplx/pplxcancellation_token.h>

#include <chrono>
#include <cstddef>

namespace orchestrator {
namespace api {

// The process-wide machinery under every request: OpenSSL, and the HTTP library's task pool,
// whose threads own a request's connection and TLS state until the library lets go of the
// request, which can be after its task has given the caller the answer (a cancelled request
// in particular).
class HttpRuntime
{
public:
    // Once per process, before the first request (every ApiClient calls it). Exit handlers run
    // in the reverse order of their registration, and OpenSSL and the task pool each register
    // theirs on first use; OpenSSL is therefore set up first, so that at exit the pool's
    // threads are stopped and joined, and what they still held is freed, before OpenSSL frees
    // its own state. The pool gets poolThreads threads, unless the program made it before. One
    // by default, so that the handlers of a connection never run beside each other or beside a
    // cancellation (cancel()): the library closes a cancelled or timed-out request's socket on
    // the thread that cancels, while the TLS stream starts its next read or write on that
    // socket outside the library's socket lock, and a close beside it crashed the pool thread.
    // The client makes one request at a time, and its continuations chain their tasks rather
    // than wait on the pool.
    static void prepare(std::size_t poolThreads = 1);

    // prepare(), then, on the task pool and off the calling thread, what the first request
    // would otherwise wait for: OpenSSL's tables for a TLS context and the parsed trust store
    // (SharedTrustStore). Early at start-up; together they take tens of milliseconds.
    static void start();

    // Cancels the source on the task pool's thread, in turn with the handlers of the requests
    // that watch its token, rather than on the calling thread (see prepare()). It returns at
    // once; a request already ended stays as it ended.
    static void cancel(pplx::cancellation_token_source source);

    // Notes a request handed to the library, for waitForRequests.
    static void track(const web::http::http_request& request);

    // Waits until the library has let go of every request noted, at most `limit`; true when
    // none is left. For the end of the process, once nothing sends requests any more.
    static bool waitForRequests(std::chrono::milliseconds limit);
};

} // namespace api
} // namespace orchestrator
