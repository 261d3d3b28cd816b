#pragma once

// How a facade operation runs its service call: for the facade's own sources only, since it
// needs the task library. An operation makes its endpoint object, then
//     auto value = m_calls->Await(policy, [&] { return endpoint->operation(arguments); });
// which sends the request on the calling thread, blocks that thread (never a task-pool
// thread) until the answer is checked and converted, and turns failures into what the
// policy says. AwaitAnswer is the form for policies that take some failed answers as the
// operation's own answer: it gives no value (nullopt, or false for a call without result) then.
// Once the calls are cancelled, nothing more is sent.
#include "FailurePolicy.h"

#include <pplx/pplxtasks.h>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

class CookieJar;

// The service calls of one facade: their cancellation, the cookie each one leaves behind and
// the conversion of their failures.
class ServiceCalls {
public:
    // `cookie` is brought up to date from the jar whenever a call ends; it must outlive this.
    ServiceCalls(std::shared_ptr<CookieJar> cookies, std::string& cookie);

    ServiceCalls(const ServiceCalls&) = delete;
    ServiceCalls& operator=(const ServiceCalls&) = delete;

    // The token the HTTP client watches: cancelling ends the request in flight.
    pplx::cancellation_token Token() const;
    // Ends the call in flight and refuses every later one; safe from any thread. The call in
    // flight ends on the HTTP library's thread (HttpRuntime::cancel), a moment later.
    void Cancel();

    template <typename MakeTask>
    auto Await(const FailurePolicy& policy, MakeTask&& makeTask);
    template <typename MakeTask>
    auto AwaitAnswer(const FailurePolicy& policy, MakeTask&& makeTask);

private:
    void ThrowIfCancelled() const;
    // Brings the cookie up to date once the call's answer has passed the cookie capture.
    void EndCall();
    // Raises what the failure of a call becomes; returns only when it is the operation's answer.
    void ConvertFailure(const FailurePolicy& policy, const std::exception_ptr& failure);

    const std::shared_ptr<CookieJar> m_cookies;
    std::string& m_cookie;
    std::atomic<bool> m_cancelled{false};
    pplx::cancellation_token_source m_cancellation;
};

template <typename MakeTask>
auto ServiceCalls::AwaitAnswer(const FailurePolicy& policy, MakeTask&& makeTask)
{
    using Value = decltype(makeTask().get());
    try {
        ThrowIfCancelled();
        auto task = std::forward<MakeTask>(makeTask)();
        if constexpr (std::is_void_v<Value>) {
            task.get();
            EndCall();
            return true;
        } else {
            std::optional<Value> value(task.get());
            EndCall();
            return value;
        }
    } catch (...) {
        ConvertFailure(policy, std::current_exception());
        if constexpr (std::is_void_v<Value>) {
            return false;
        } else {
            return std::optional<Value>();
        }
    }
}

template <typename MakeTask>
auto ServiceCalls::Await(const FailurePolicy& policy, MakeTask&& makeTask)
{
    using Value = decltype(makeTask().get());
    if (policy.AnswersFailures()) {
        throw std::logic_error("Await cannot give an answer without a value: use AwaitAnswer");
    }
    if constexpr (std::is_void_v<Value>) {
        AwaitAnswer(policy, std::forward<MakeTask>(makeTask));
    } else {
        return std::move(*AwaitAnswer(policy, std::forward<MakeTask>(makeTask)));
    }
}
