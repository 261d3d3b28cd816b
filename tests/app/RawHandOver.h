#pragma once

#include <string>

namespace vantorel::testing {

// What a later start hears back when it hands the link to the client listening on the socket;
// empty when it reached no client or got no answer.
std::string HandOverRaw(const std::string& socketPath, const std::string& link);

}  // namespace vantorel::testing
