#pragma once

#include <chrono>

class VantorelApiHelper;

namespace vantorel::testing {

// Gives the facade's client this request time-out. Kept apart so that the window's tests
// compile without the HTTP library's headers.
void SetRequestTimeout(VantorelApiHelper& api, std::chrono::seconds timeout);

}  // namespace vantorel::testing
