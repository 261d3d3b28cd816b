/*
 * Changes environment variables through setenv and unsetenv. On destruction it restores each
 * touched variable to its state before the first change, unsetting those that were absent then.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const std::string& value)
{
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name)
{
    remember(name);
    unsetenv(name.c_str());
}

void ScopedEnvironment::remember(const std::string& name)
{
    // Only the first change records a value, so later changes cannot overwrite it with an already
    // changed one.
    if (m_saved.count(name) != 0)
        return;
    const char* value = std::getenv(name.c_str());
    m_saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}
