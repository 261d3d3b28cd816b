/*
 * Counts per thread how many guards are alive. A constructor at MAX_DEPTH throws before
 * incrementing, so each destructor decrement matches one successful construction.
 */
#include "model/NestingGuard.h"

#include <cpprest/json.h>

#include <string>

namespace orchestrator {
namespace model {

// thread_local keeps writers on different threads from sharing one count.
thread_local int NestingGuard::s_depth = 0;

NestingGuard::NestingGuard()
{
    if (s_depth >= MAX_DEPTH)
    {
        throw web::json::json_exception("Resources nested more than " + std::to_string(MAX_DEPTH) +
                                        " levels deep: a resource contains itself");
    }
    ++s_depth;
}

NestingGuard::~NestingGuard()
{
    --s_depth;
}

} // namespace model
} // namespace orchestrator
