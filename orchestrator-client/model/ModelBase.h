/*
 * Declares the abstract base that every resource derives from, together with static converters
 * that move one value at a time between text, JSON, form-data parts and Base64. A resource
 * supplies its own validate, toJson, fromJson and multipart methods. The templates below extend
 * the converters to nested resources and lists by calling back into those methods. A list is
 * converted element by element through the overload for its element type. As a form-data part, a
 * resource or a list is carried as its serialized JSON text and is read back by parsing that text.
 * Readers given a null resource pointer create the resource with make_shared before filling it, so
 * callers need not allocate first.
 */
#pragma once

#include <cpprest/asyncrt_utils.h>
#include <cpprest/json.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

// Forward declarations are enough here, since this header handles both types only through shared
// pointers.
class HttpContent;
class MultipartFormData;

// Base of every resource, and the converters of single values between memory, text, JSON,
// form-data parts and Base64. Readers report a value of the wrong type through their result.
class ModelBase
{
public:
    ModelBase();
    virtual ~ModelBase();

    virtual void validate() = 0;
    virtual web::json::value toJson() const = 0;
    virtual bool fromJson(const web::json::value& json) = 0;
    virtual void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const = 0;
    virtual bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) = 0;
    virtual bool isSet() const;

    static std::string toString(bool value);
    static std::string toString(float value);
    static std::string toString(double value);
    static std::string toString(int32_t value);
    static std::string toString(int64_t value);
    static std::string toString(const std::string& value);
    // Without these a string literal would convert to bool rather than to text.
    static std::string toString(const char* value);
    static std::string toString(const utility::datetime& value);
    static std::string toString(const web::json::value& value);
    static std::string toString(const std::shared_ptr<HttpContent>& value);

    static web::json::value toJson(bool value);
    static web::json::value toJson(float value);
    static web::json::value toJson(double value);
    static web::json::value toJson(int32_t value);
    static web::json::value toJson(int64_t value);
    static web::json::value toJson(const std::string& value);
    static web::json::value toJson(const char* value);
    static web::json::value toJson(const utility::datetime& value);
    static web::json::value toJson(const web::json::value& value);
    static web::json::value toJson(const std::shared_ptr<HttpContent>& value);

    // Each text reader returns whether the text was accepted for the target type; the value is
    // written through the reference.
    static bool fromString(const std::string& text, bool& value);
    static bool fromString(const std::string& text, float& value);
    static bool fromString(const std::string& text, double& value);
    static bool fromString(const std::string& text, int32_t& value);
    static bool fromString(const std::string& text, int64_t& value);
    static bool fromString(const std::string& text, std::string& value);
    static bool fromString(const std::string& text, utility::datetime& value);
    static bool fromString(const std::string& text, web::json::value& value);
    static bool fromString(const std::string& text, std::shared_ptr<HttpContent>& value);

    static bool fromJson(const web::json::value& json, bool& value);
    static bool fromJson(const web::json::value& json, float& value);
    static bool fromJson(const web::json::value& json, double& value);
    static bool fromJson(const web::json::value& json, int32_t& value);
    static bool fromJson(const web::json::value& json, int64_t& value);
    static bool fromJson(const web::json::value& json, std::string& value);
    // A date-time is read from an ISO 8601 string; JSON null gives the empty date-time, and any
    // other value that is no string raises web::json::json_exception.
    static bool fromJson(const web::json::value& json, utility::datetime& value);
    static bool fromJson(const web::json::value& json, web::json::value& value);
    static bool fromJson(const web::json::value& json, std::shared_ptr<HttpContent>& value);

    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, bool value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, float value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, double value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, int32_t value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, int64_t value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const std::string& value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const char* value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const utility::datetime& value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const web::json::value& value,
                                                      const std::string& contentType);
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name,
                                                      const std::shared_ptr<HttpContent>& value);

    static bool fromHttpContent(std::shared_ptr<HttpContent> part, bool& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, float& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, double& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, int32_t& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, int64_t& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, std::string& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, utility::datetime& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, web::json::value& value);
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, std::shared_ptr<HttpContent>& value);

    static std::string toBase64(std::shared_ptr<std::istream> value);
    static std::string toBase64(std::string value);
    // Strict RFC 4648 decoding; malformed text raises web::json::json_exception.
    static std::shared_ptr<std::istream> fromBase64(const std::string& encoded);

    // Nested resources and lists. T is a resource class; a list element is a text or a
    // shared pointer to a resource.
    template <typename T>
    static web::json::value toJson(const std::shared_ptr<T>& resource);
    // Each element goes through the toJson overload of its own type, so a list of resource
    // pointers is written through the resource template above and a list of texts through the text
    // overload.
    template <typename T>
    static web::json::value toJson(const std::vector<T>& list);
    template <typename T>
    static bool fromJson(const web::json::value& json, std::shared_ptr<T>& resource);
    template <typename T>
    static bool fromJson(const web::json::value& json, std::vector<T>& list);
    template <typename T>
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const std::shared_ptr<T>& resource,
                                                      const std::string& contentType);
    template <typename T>
    static std::shared_ptr<HttpContent> toHttpContent(const std::string& name, const std::vector<T>& list,
                                                      const std::string& contentType);
    template <typename T>
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, std::shared_ptr<T>& resource);
    // Reads back the JSON array text that the list form of toHttpContent writes.
    template <typename T>
    static bool fromHttpContent(std::shared_ptr<HttpContent> part, std::vector<T>& list);
    template <typename T>
    static bool fromString(const std::string& text, std::shared_ptr<T>& resource);

private:
    // The form-data conversions of every kind whose part is just its text form.
    template <typename T>
    static std::shared_ptr<HttpContent> toTextPart(const std::string& name, const T& value,
                                                   const std::string& contentType);
    template <typename T>
    static bool fromTextPart(std::shared_ptr<HttpContent> part, T& value);

    bool m_isSet;
};

// A null resource is written as JSON null, not as an empty object, so the reader sees that the
// value is absent.
template <typename T>
web::json::value ModelBase::toJson(const std::shared_ptr<T>& resource)
{
    return resource ? resource->toJson() : web::json::value::null();
}

template <typename T>
web::json::value ModelBase::toJson(const std::vector<T>& list)
{
    // The array is sized up front and filled by index, so a list of three gives a three-element
    // array in the same order; an empty list gives [].
    web::json::value array = web::json::value::array(list.size());
    for (std::size_t index = 0; index < list.size(); ++index)
    {
        array[index] = toJson(list[index]);
    }
    return array;
}

// A null pointer is replaced by a fresh T before reading. An existing resource is filled in place,
// so the caller's object is kept.
template <typename T>
bool ModelBase::fromJson(const web::json::value& json, std::shared_ptr<T>& resource)
{
    if (!resource)
    {
        resource = std::make_shared<T>();
    }
    return resource->fromJson(json);
}

template <typename T>
bool ModelBase::fromJson(const web::json::value& json, std::vector<T>& list)
{
    // The list is cleared first, so a non-array input or a failed element never leaves stale
    // entries from an earlier read.
    list.clear();
    if (!json.is_array())
    {
        return false;
    }
    bool ok = true;
    for (const web::json::value& element : json.as_array())
    {
        // Value-initialised, so for shared_ptr elements the item starts null and the resource
        // overload allocates it.
        T item{};
        // The call is placed before ok so that every element is read even after one fails. For
        // [good, bad, good] the list ends with three elements and the result is false.
        ok = fromJson(element, item) && ok;
        // A failed element is still appended, which keeps list positions aligned with the JSON
        // array.
        list.push_back(std::move(item));
    }
    return ok;
}

template <typename T>
std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const std::shared_ptr<T>& resource,
                                                      const std::string& contentType)
{
    // A missing resource is handed to the HttpContent overload as a null pointer, leaving it to
    // that overload to decide what part stands for nothing.
    if (!resource)
    {
        return toHttpContent(name, std::shared_ptr<HttpContent>());
    }
    // The resource travels as its JSON text, labelled with the caller's content type, and is read
    // back by fromHttpContent through fromString.
    return toHttpContent(name, resource->toJson().serialize(), contentType);
}

template <typename T>
std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const std::vector<T>& list,
                                                      const std::string& contentType)
{
    // The whole list becomes a single part holding JSON array text, even when it is empty ([]).
    return toHttpContent(name, toJson(list).serialize(), contentType);
}

template <typename T>
bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, std::shared_ptr<T>& resource)
{
    // A null part yields false and leaves the resource pointer untouched, so no empty resource is
    // created for an absent part.
    if (!part)
    {
        return false;
    }
    if (!resource)
    {
        resource = std::make_shared<T>();
    }
    std::string text;
    // Only the parse below decides the result; the outcome of extracting the text is not checked.
    fromHttpContent(std::move(part), text);
    return fromString(text, resource);
}

template <typename T>
bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, std::vector<T>& list)
{
    if (!part)
    {
        return false;
    }
    std::string text;
    fromHttpContent(std::move(part), text);
    // Malformed text makes web::json::value::parse throw web::json::json_exception rather than
    // return false. Valid JSON that is no array returns false with an empty list.
    return fromJson(web::json::value::parse(text), list);
}

template <typename T>
bool ModelBase::fromString(const std::string& text, std::shared_ptr<T>& resource)
{
    if (!resource)
    {
        resource = std::make_shared<T>();
    }
    // As with the JSON reader, a null pointer gets a fresh T. Malformed text throws from parse
    // before the resource is touched.
    return resource->fromJson(web::json::value::parse(text));
}

} // namespace model
} // namespace orchestrator
