#pragma once

// A log target for the token layer that drops every record: the targets check what an
// operation answers, not what it logs.
#include "ILogTarget.h"

#include <string>

namespace fuzz {

class SilentLogTarget final : public corvalin::ILogTarget {
public:
    void log(int, const std::string&) override {}
    void log(int, const char*, ...) override {}
};

}  // namespace fuzz
