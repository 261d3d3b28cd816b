#pragma once

#include <ostream>

namespace orchestrator {
namespace model {

// A request body: anything that can write itself to an output byte stream.
class IHttpBody
{
public:
    virtual ~IHttpBody() = default;
    virtual void writeTo(std::ostream& stream) = 0;
};

} // namespace model
} // namespace orchestrator
