/*
 * Keeps its own copy of a JSON value and writes its serialised text on every writeTo call.
 */
#include "model/JsonBody.h"

namespace orchestrator {
namespace model {

JsonBody::JsonBody(const web::json::value& value)
    : m_json(value)
{
}

void JsonBody::writeTo(std::ostream& stream)
{
    stream << m_json.serialize();
}

} // namespace model
} // namespace orchestrator
