#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <utility>

// How long a call that reads hostile input may take before the test calls it hung: far longer
// than any of them takes when the input is refused as it should be.
constexpr std::chrono::seconds CALL_LIMIT{10};

// Runs call on a thread of its own and waits at most CALL_LIMIT for its result, so that a call
// that never returns (one waiting on a FIFO without writer, reading a device without end or
// deriving a key for half an hour) fails the test instead of hanging it. Such a call's thread is
// left behind to the end of the process: what it uses must outlive the test, unless, like a read
// of a FIFO or of /dev/zero, it never gets back to it.
template <typename Call>
auto resultWithin(Call call) -> std::optional<decltype(call())>
{
    using Result = decltype(call());
    std::packaged_task<Result()> task(std::move(call));
    std::future<Result> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(CALL_LIMIT) != std::future_status::ready) {
        return std::nullopt;
    }
    return result.get();
}
