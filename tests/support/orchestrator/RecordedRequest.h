#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::testing {

// A request as the stand-in received it: raw target (path and query as sent), headers in
// arrival order, body bytes (chunked bodies already joined).
struct RecordedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double receivedAtSeconds = 0;  // the stand-in's monotonic clock, for measuring a run

    // Value of the first header of that name, compared case-insensitively; "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // How many headers of that name arrived, compared case-insensitively.
    std::size_t headerCount(const std::string& name) const;
};

}  // namespace vantorel::testing
