/*
 * Adapts one ModelField member of a resource to the FieldTable interface by holding a pointer to
 * that member and passing its value to the ModelBase overload for its type. The field() helper
 * deduces both template arguments, so a table entry needs only a key and a member address. The
 * readers always store what ModelBase hands back and raise the flag, even when the result is
 * false.
 */
#pragma once

#include "model/FieldTable.h"
#include "model/ModelField.h"

#include <memory>
#include <string>
#include <utility>

namespace orchestrator {
namespace model {

// A field of kind T held in the member ModelField<T> of R.
template <typename R, typename T>
class MemberField : public FieldTable<R>::Field
{
public:
    MemberField(std::string key, ModelField<T> R::*member)
        : FieldTable<R>::Field(std::move(key))
        , m_member(member)
    {
    }

    bool isSet(const R& resource) const override { return (resource.*m_member).isSet; }

    web::json::value toJson(const R& resource) const override { return ModelBase::toJson((resource.*m_member).value); }

    bool fromJson(R& resource, const web::json::value& json) const override
    {
        // Value-initialised, so what ModelBase leaves here on failure is a defined fallback such
        // as 0, false, empty text or a null pointer, and never the member's earlier value.
        T value{};
        const bool ok = ModelBase::fromJson(json, value);
        store(resource, std::move(value));
        return ok;
    }

    std::shared_ptr<HttpContent> toPart(const R& resource, const std::string& name) const override
    {
        const T& value = (resource.*m_member).value;
        return ModelBase::toHttpContent(name, value, partContentType(value));
    }

    bool fromPart(R& resource, std::shared_ptr<HttpContent> part) const override
    {
        T value{};
        const bool ok = ModelBase::fromHttpContent(std::move(part), value);
        store(resource, std::move(value));
        return ok;
    }

private:
    // A nested resource travels as its JSON text; every other kind as plain text.
    template <typename Nested>
    static std::string partContentType(const std::shared_ptr<Nested>&)
    {
        // Partial ordering picks this more specialised overload for any shared_ptr member.
        return "application/json";
    }

    template <typename Value>
    static std::string partContentType(const Value&)
    {
        return std::string();
    }

    void store(R& resource, T&& value) const
    {
        ModelField<T>& field = resource.*m_member;
        field.value = std::move(value);
        field.isSet = true;
    }

    ModelField<T> R::*m_member;
};

// For example, field("id", &FolderResource::m_id) yields MemberField<FolderResource, int64_t>.
template <typename R, typename T>
MemberField<R, T> field(std::string key, ModelField<T> R::*member)
{
    return MemberField<R, T>(std::move(key), member);
}

} // namespace model
} // namespace orchestrator
