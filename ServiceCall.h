#pragma once

// How a facade operation runs its service call: for the facade's own sources only, since it
// needs the task library. An operation makes its endpoint object, then
//     auto value = Await(policy, [&] { return endpoint->operation(arguments); });
// which sends the request on the calling thread, blocks that thread (never a task-pool
// thread) until the answer is checked and converted, and turns failures into what the
// policy says. AwaitAnswer is the form for policies that take some failed answers as the
// operation's own answer: it gives no value (nullopt, or false for a call without result) then.
// Once the facade's calls are cancelled, nothing more is sent.
#include "FailurePolicy.h"
#include "VantorelApiHelper.h"

#include <pplx/pplxtasks.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <typename MakeTask>
auto VantorelApiHelper::AwaitAnswer(const FailurePolicy& policy, MakeTask&& makeTask)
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
auto VantorelApiHelper::Await(const FailurePolicy& policy, MakeTask&& makeTask)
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
