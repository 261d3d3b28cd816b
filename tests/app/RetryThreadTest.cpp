#include "RetryThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A hang guard: each of these ends within milliseconds.
constexpr auto ENDS_WITHIN = 30s;

// Polls until the count reaches the value, within the hang guard.
bool Reaches(const std::atomic<int>& count, int value)
{
    const auto deadline = std::chrono::steady_clock::now() + ENDS_WITHIN;
    while (count.load() < value) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(RetryThread, TriesAgainUntilAnAttemptSucceedsAndThenNoMore)
{
    std::atomic<int> attempts{0};
    const RetryThread retry([&attempts] { return ++attempts == 3; }, 1ms);
    ASSERT_TRUE(Reaches(attempts, 3));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(3, attempts.load());
}

// Its owner (a client that ends) never waits for a pause, however long, and nothing is attempted
// once it has gone: the lock that an attempt writes goes right after.
TEST(RetryThread, EndsAtOnceAndAttemptsNothingAfterwards)
{
    for (const auto pause : {std::chrono::milliseconds(1), std::chrono::milliseconds(1h)}) {
        SCOPED_TRACE(pause.count());
        std::atomic<int> attempts{0};
        auto retry = std::make_unique<RetryThread>(
            [&attempts] {
                ++attempts;
                return false;
            },
            pause);
        if (pause == 1ms) {
            ASSERT_TRUE(Reaches(attempts, 3));
        }
        auto ending = std::async(std::launch::async, [&retry] { retry.reset(); });
        ASSERT_EQ(std::future_status::ready, ending.wait_for(ENDS_WITHIN)) << "it waited for its pause";
        const int made = attempts.load();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(made, attempts.load());
    }
}

// An attempt under way when the owner ends is waited for: what it writes is still there.
TEST(RetryThread, EndWaitsForTheAttemptUnderWay)
{
    std::atomic<int> attempts{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto retry = std::make_unique<RetryThread>(
        [&attempts, released] {
            ++attempts;
            released.wait();
            return false;
        },
        1ms);
    ASSERT_TRUE(Reaches(attempts, 1));
    auto ending = std::async(std::launch::async, [&retry] { retry.reset(); });
    EXPECT_EQ(std::future_status::timeout, ending.wait_for(200ms)) << "it ended while its attempt ran";
    release.set_value();
    ASSERT_EQ(std::future_status::ready, ending.wait_for(ENDS_WITHIN));
    EXPECT_EQ(1, attempts.load());
}

}  // namespace
