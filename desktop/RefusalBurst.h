#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// Peers that the link socket refuses, written to the log one record per burst: a flood of idle
// or malformed peers must not flood the log. A burst ends once no peer has been refused for
// the quiet time, or once it has lasted the longest time, so that a steady trickle is still
// logged while it goes on; its record gives the first reason and how many more were refused.
class RefusalBurst {
public:
    using Clock = std::chrono::steady_clock;

    RefusalBurst(Clock::duration quiet, Clock::duration longest);
    // Logs what is still collected.
    ~RefusalBurst();

    RefusalBurst(const RefusalBurst&) = delete;
    RefusalBurst& operator=(const RefusalBurst&) = delete;

    // Counts one refused peer; reason is a whole log text.
    void Add(const std::string& reason, Clock::time_point now);
    // When the open burst ends, if one is open.
    std::optional<Clock::time_point> EndsAt() const;
    // Logs the burst once it has ended.
    void LogIfEnded(Clock::time_point now);

private:
    void Log();

    Clock::duration m_quiet;
    Clock::duration m_longest;
    std::string m_firstReason;
    std::size_t m_refused = 0;
    Clock::time_point m_firstRefusal;
    Clock::time_point m_lastRefusal;
};
