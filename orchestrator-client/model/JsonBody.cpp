#include "model/JsonBody.h"

namespace orchestrator {
namespace model {

JsonBody::JsonBody(const web::json::value& value) : m_Json(value)
{
}

void JsonBody::writeTo(std::ostream& stream)
{
    stream << m_Json.serialize();
}

} // namespace model
} // namespace orchestrator
