#pragma once

#include "model/ModelBase.h"
#include "model/MultipartFormData.h"
#include "model/NestingGuard.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orchestrator {
namespace model {

// The conversions every resource shares, written once: a resource lists its fields (JSON key
// and member) in member order, and the table turns them into JSON or form-data parts and back.
template <typename R>
class FieldTable
{
public:
    class Field
    {
    public:
        explicit Field(std::string key)
            : m_key(std::move(key))
        {
        }
        virtual ~Field() = default;

        const std::string& key() const { return m_key; }
        virtual bool isSet(const R& resource) const = 0;
        virtual web::json::value toJson(const R& resource) const = 0;
        virtual bool fromJson(R& resource, const web::json::value& json) const = 0;
        virtual std::shared_ptr<HttpContent> toPart(const R& resource, const std::string& name) const = 0;
        virtual bool fromPart(R& resource, std::shared_ptr<HttpContent> part) const = 0;

    private:
        std::string m_key;
    };

    template <typename... Fields>
    explicit FieldTable(Fields... fields)
    {
        (m_fields.push_back(std::make_unique<Fields>(std::move(fields))), ...);
    }

    // Every set field under its key; a clear flag leaves the key out whatever the value.
    web::json::value toJson(const R& resource) const
    {
        const NestingGuard guard;
        web::json::value json = web::json::value::object();
        for (const auto& field : m_fields)
        {
            if (field->isSet(resource))
            {
                json[field->key()] = field->toJson(resource);
            }
        }
        return json;
    }

    // Absent and null keys leave their fields alone; a wrong type still stores the fallback and
    // raises the flag, the other fields are still read, and the result turns false.
    bool fromJson(R& resource, const web::json::value& json) const
    {
        bool ok = true;
        for (const auto& field : m_fields)
        {
            if (json.has_field(field->key()) && !json.at(field->key()).is_null())
            {
                ok = field->fromJson(resource, json.at(field->key())) && ok;
            }
        }
        return ok;
    }

    void toMultipart(const R& resource, const std::shared_ptr<MultipartFormData>& multipart,
                     const std::string& namePrefix) const
    {
        requireMultipart(multipart);
        const std::string prefix = partNamePrefix(namePrefix);
        for (const auto& field : m_fields)
        {
            if (field->isSet(resource))
            {
                multipart->add(field->toPart(resource, prefix + field->key()));
            }
        }
    }

    bool fromMultiPart(R& resource, const std::shared_ptr<MultipartFormData>& multipart,
                       const std::string& namePrefix) const
    {
        requireMultipart(multipart);
        const std::string prefix = partNamePrefix(namePrefix);
        bool ok = true;
        for (const auto& field : m_fields)
        {
            const std::string name = prefix + field->key();
            if (multipart->hasContent(name))
            {
                ok = field->fromPart(resource, multipart->getContent(name)) && ok;
            }
        }
        return ok;
    }

private:
    static void requireMultipart(const std::shared_ptr<MultipartFormData>& multipart)
    {
        if (!multipart)
        {
            throw std::invalid_argument("A resource's form-data conversion needs a multipart body, got none");
        }
    }

    // Part names are the prefix, one ".", then the key; an empty prefix adds nothing.
    static std::string partNamePrefix(const std::string& namePrefix)
    {
        if (namePrefix.empty() || namePrefix.back() == '.')
        {
            return namePrefix;
        }
        return namePrefix + ".";
    }

    std::vector<std::unique_ptr<Field>> m_fields;
};

} // namespace model
} // namespace orchestrator
