/*
 * Counts refused peers in bursts. Add keeps the first reason and times, and EndsAt derives the end
 * from them. LogIfEnded, or the destructor, then writes one warning and resets the count.
 */
#include "RefusalBurst.h"

#include <wx/log.h>

#include <algorithm>

RefusalBurst::RefusalBurst(Clock::duration quiet, Clock::duration longest) : m_quiet(quiet), m_longest(longest) {}

RefusalBurst::~RefusalBurst()
{
    Log();
}

void RefusalBurst::Add(const std::string& reason, Clock::time_point now)
{
    if (m_refused++ == 0) {
        m_firstReason = reason;
        m_firstRefusal = now;
    }
    m_lastRefusal = now;
}

std::optional<RefusalBurst::Clock::time_point> RefusalBurst::EndsAt() const
{
    if (m_refused == 0) {
        return std::nullopt;
    }
    // With quiet 2 s and longest 10 s, refusals at 0 s and 9 s end the burst at min(11 s, 10 s) =
    // 10 s.
    return std::min(m_lastRefusal + m_quiet, m_firstRefusal + m_longest);
}

void RefusalBurst::LogIfEnded(Clock::time_point now)
{
    const std::optional<Clock::time_point> end = EndsAt();
    if (end && now >= *end) {
        Log();
    }
}

void RefusalBurst::Log()
{
    if (m_refused == 1) {
        wxLogWarning("%s", wxString::FromUTF8(m_firstReason));
    } else if (m_refused > 1) {
        wxLogWarning("%s %lu more peers were refused in the same burst.", wxString::FromUTF8(m_firstReason),
                     static_cast<unsigned long>(m_refused - 1));
    }
    // A zero count makes the next Add open a new burst with its own first reason.
    m_refused = 0;
    m_firstReason.clear();
}
