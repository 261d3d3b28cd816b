#pragma once

namespace orchestrator {
namespace model {

// Bounds how deeply resources are written inside each other on one thread. A tree read from
// JSON is never deeper than the JSON reader allows; only a resource that reaches itself through
// its own fields goes deeper, and writing it must fail instead of exhausting the stack.
class NestingGuard
{
public:
    static constexpr int MAX_DEPTH = 128;

    // Throws web::json::json_exception when the writer is already MAX_DEPTH levels deep.
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    static thread_local int s_depth;
};

} // namespace model
} // namespace orchestrator
