#pragma once

#include <string>

namespace corvalin {

// Levels of the records a target receives. The values are part of the interface: the
// application maps them onto its own log levels.
enum LogLevel : int {
    LOG_LEVEL_TRACE = 10,
    LOG_LEVEL_INFORMATION = 30,
    LOG_LEVEL_WARNING = 40,
    LOG_LEVEL_ERROR = 50,
};

// Log sink of the token layer, which emits LOG_LEVEL_INFORMATION and LOG_LEVEL_WARNING records.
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
