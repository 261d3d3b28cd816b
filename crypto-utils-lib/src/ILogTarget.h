#pragma once

#include <string>

namespace corvalin {

// Log sink of the token layer. Levels: 10 trace, 30 information, 40 warning, 50 error.
// The token layer never owns or deletes a target, so the destructor is not part of the interface.
class ILogTarget {
public:
    virtual void log(int level, const std::string& text) = 0;
    virtual void log(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;

protected:
    ILogTarget() = default;
    ILogTarget(const ILogTarget&) = default;
    ILogTarget& operator=(const ILogTarget&) = default;
    ~ILogTarget() = default;
};

}  // namespace corvalin
