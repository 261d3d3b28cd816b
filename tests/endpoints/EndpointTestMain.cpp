// Every endpoint test runs on a task pool of a single thread. The answer's body is read on
// that thread too, so a continuation that waited there for another task would wait for itself
// and its call would never finish (OneThreadPoolTest.cpp waits for such calls with a limit).
#include <gtest/gtest.h>

#include "api/HttpRuntime.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Before anything else of the HTTP library runs: the pool cannot be resized once made.
    orchestrator::api::HttpRuntime::prepare(1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result != 0) {
        // A stuck pool thread would never join when the pool is destroyed at exit.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
