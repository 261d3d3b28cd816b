#pragma once

namespace orchestrator {
namespace model {

// One field of a resource: its value followed by its is-set flag. Clearing the flag keeps the value.
template <typename T>
struct ModelField
{
    T value{};
    bool isSet = false;

    void set(const T& newValue)
    {
        if (&newValue != &value)
        {
            value = newValue;
        }
        isSet = true;
    }

    void unset() { isSet = false; }
};

} // namespace model
} // namespace orchestrator
