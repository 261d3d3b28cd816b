#pragma once

#include "model/IHttpBody.h"

#include <cpprest/json.h>

namespace orchestrator {
namespace model {

// Request body that carries one JSON value and writes its serialisation.
class JsonBody : public IHttpBody
{
public:
    explicit JsonBody(const web::json::value& value);
    ~JsonBody() override = default;

    void writeTo(std::ostream& stream) override;

private:
    web::json::value m_json;
};

} // namespace model
} // namespace orchestrator
