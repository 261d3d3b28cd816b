/*
 * Implements the conversions the resource models share for each supported kind of value: bool,
 * float, double, 32- and 64-bit integers, text, ISO 8601 date-times, raw JSON and form-data parts.
 * Each kind converts to and from text, JSON and a form-data part, and a standard Base64 codec
 * handles part data. Writers build new values, while readers take the target by reference and
 * return whether the input had the expected shape. On a mismatch the JSON readers mostly store a
 * fallback, whereas several text readers leave the target as it was. Every stream read goes
 * through readWholeStream, which rewinds first, and malformed JSON text, bad Base64 and null C
 * strings raise exceptions.
 */
#include "model/ModelBase.h"

#include "model/HttpContent.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace orchestrator {
namespace model {

namespace {

// A character's sextet value is its index here. fromBase64 looks characters up by position, so
// only this alphabet decodes, and characters such as "-", "_" or line breaks are rejected.
const std::string Base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char BASE64_PAD = '=';

// The classic locale makes output independent of the global locale, with no digit grouping and "."
// as the decimal point. Doubles get the default six significant digits, so 1234567.0 becomes
// "1.23457e+06".
template <typename T>
std::string writeFormatted(const T& value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

// Formatted input as a default stream does it: leading white space skipped, the longest
// leading number taken. Empty text leaves the target alone; nothing readable, or a number
// out of the type's range, is a failure.
template <typename T>
bool readFormatted(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> value;
    // Only failure counts, so text after the number is ignored: "12abc" reads 12 and succeeds.
    return !stream.fail();
}

std::string readWholeStream(const std::shared_ptr<std::istream>& stream)
{
    // A part without a stream reads as empty text.
    if (!stream)
    {
        return std::string();
    }
    // Clears the fail flags because seekg does nothing while failbit is set, and rewinds so every
    // read returns the whole stream, whatever was read before.
    stream->clear();
    stream->seekg(0, std::ios::beg);
    return std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

std::shared_ptr<std::istream> textStream(const std::string& text)
{
    return std::make_shared<std::istringstream>(text);
}

// A null pointer is no text; std::string would read through it.
std::string nonNullText(const char* value, const char* operation)
{
    if (value == nullptr)
    {
        throw std::invalid_argument(std::string("ModelBase->") + operation + ": text must not be null");
    }
    return std::string(value);
}

utility::datetime parseIso8601(const std::string& text)
{
    // Text that does not parse yields an uninitialised date-time, which the callers test with
    // is_initialized().
    return utility::datetime::from_string(text, utility::datetime::ISO_8601);
}

std::string encodeBase64(const std::string& bytes)
{
    std::string encoded;
    // Four characters per started group of three bytes: 5 bytes reserve (7 / 3) * 4 = 8.
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3)
    {
        // Casting through unsigned char keeps a byte such as 0xFF from sign-extending into the
        // bits of its neighbours.
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[index])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8 |
                               static_cast<uint32_t>(static_cast<unsigned char>(bytes[index + 2]));
        encoded += Base64Chars[(group >> 18) & 0x3F];
        encoded += Base64Chars[(group >> 12) & 0x3F];
        encoded += Base64Chars[(group >> 6) & 0x3F];
        encoded += Base64Chars[group & 0x3F];
    }
    const std::size_t remaining = bytes.size() - index;
    if (remaining == 0)
    {
        return encoded;
    }
    const uint32_t first = static_cast<unsigned char>(bytes[index]);
    const uint32_t second = remaining == 2 ? static_cast<unsigned char>(bytes[index + 1]) : 0;
    // The missing bytes count as zero: "M" encodes as "TQ==" and "Ma" as "TWE=", while "Man" is
    // finished inside the loop as "TWFu".
    const uint32_t group = first << 16 | second << 8;
    encoded += Base64Chars[(group >> 18) & 0x3F];
    encoded += Base64Chars[(group >> 12) & 0x3F];
    encoded += remaining == 2 ? Base64Chars[(group >> 6) & 0x3F] : BASE64_PAD;
    encoded += BASE64_PAD;
    return encoded;
}

// Checks the "=" found at position padStart and everything after it. Padding may only fill the
// last one or two places of the final group of four and nothing may follow it: the decoded
// bytes feed the hash that gets signed, so a lenient decoder would sign what was never sent.
void checkPadding(const std::string& encoded, std::size_t padStart)
{
    const std::size_t padLength = encoded.size() - padStart;
    // A final group may end in "=" or "==": "TQ==" passes, "TQ=" fails on its length, "T===" fails
    // on its pad length and "TQ=A" fails on the character after the pad.
    const bool closesFinalGroup = encoded.size() % 4 == 0 && padLength <= 2;
    if (!closesFinalGroup || encoded.find_first_not_of(BASE64_PAD, padStart) != std::string::npos)
    {
        throw web::json::json_exception("Invalid Padding in Base 64!");
    }
}

} // namespace

ModelBase::ModelBase()
    : m_isSet(false)
{
}

ModelBase::~ModelBase() = default;

bool ModelBase::isSet() const
{
    return m_isSet;
}

std::string ModelBase::toString(bool value)
{
    // "1" and "0" read back through fromString(bool), which takes any non-zero number as true.
    return value ? "1" : "0";
}

std::string ModelBase::toString(float value)
{
    return writeFormatted(static_cast<double>(value));
}

std::string ModelBase::toString(double value)
{
    return writeFormatted(value);
}

std::string ModelBase::toString(int32_t value)
{
    return writeFormatted(value);
}

std::string ModelBase::toString(int64_t value)
{
    return writeFormatted(value);
}

std::string ModelBase::toString(const std::string& value)
{
    return value;
}

std::string ModelBase::toString(const char* value)
{
    return nonNullText(value, "toString");
}

std::string ModelBase::toString(const utility::datetime& value)
{
    // Written as ISO 8601, the one form that parseIso8601 reads back.
    return value.to_string(utility::datetime::ISO_8601);
}

std::string ModelBase::toString(const web::json::value& value)
{
    return value.serialize();
}

std::string ModelBase::toString(const std::shared_ptr<HttpContent>& value)
{
    // A null part and a part without a stream both give empty text.
    return value ? readWholeStream(value->getData()) : std::string();
}

web::json::value ModelBase::toJson(bool value)
{
    return web::json::value::boolean(value);
}

web::json::value ModelBase::toJson(float value)
{
    return web::json::value::number(static_cast<double>(value));
}

web::json::value ModelBase::toJson(double value)
{
    return web::json::value::number(value);
}

web::json::value ModelBase::toJson(int32_t value)
{
    return web::json::value::number(value);
}

web::json::value ModelBase::toJson(int64_t value)
{
    return web::json::value::number(value);
}

web::json::value ModelBase::toJson(const std::string& value)
{
    return web::json::value::string(value);
}

web::json::value ModelBase::toJson(const char* value)
{
    return web::json::value::string(nonNullText(value, "toJson"));
}

web::json::value ModelBase::toJson(const utility::datetime& value)
{
    // Sent as an ISO 8601 string because JSON has no date type.
    return web::json::value::string(toString(value));
}

web::json::value ModelBase::toJson(const web::json::value& value)
{
    return value;
}

web::json::value ModelBase::toJson(const std::shared_ptr<HttpContent>& value)
{
    // A null part becomes JSON null, which FieldTable::fromJson skips on the way back.
    if (!value)
    {
        return web::json::value::null();
    }
    web::json::value json = web::json::value::object();
    json["ContentDisposition"] = web::json::value::string(value->getContentDisposition());
    json["ContentType"] = web::json::value::string(value->getContentType());
    json["FileName"] = web::json::value::string(value->getFileName());
    // The data goes out as Base64 text under the same four keys that fromJson(HttpContent) reads;
    // a part without a stream gives an empty string.
    json["InputStream"] = web::json::value::string(toBase64(value->getData()));
    return json;
}

bool ModelBase::fromString(const std::string& text, bool& value)
{
    // Starting from the current value means that empty text, which extracts nothing, leaves the
    // value as it was; "7" gives true, "0" gives false and "true" fails.
    long long number = value ? 1 : 0;
    const bool ok = readFormatted(text, number);
    value = number != 0;
    return ok;
}

bool ModelBase::fromString(const std::string& text, float& value)
{
    return readFormatted(text, value);
}

bool ModelBase::fromString(const std::string& text, double& value)
{
    return readFormatted(text, value);
}

bool ModelBase::fromString(const std::string& text, int32_t& value)
{
    return readFormatted(text, value);
}

bool ModelBase::fromString(const std::string& text, int64_t& value)
{
    return readFormatted(text, value);
}

bool ModelBase::fromString(const std::string& text, std::string& value)
{
    // Extraction into a string stops at white space, so "  two words" gives "two", unlike
    // fromHttpContent(string), which keeps the whole text.
    return readFormatted(text, value);
}

bool ModelBase::fromString(const std::string& text, utility::datetime& value)
{
    const utility::datetime parsed = parseIso8601(text);
    // Text that is not an ISO 8601 date-time leaves the target as it was.
    if (!parsed.is_initialized())
    {
        return false;
    }
    value = parsed;
    return true;
}

bool ModelBase::fromString(const std::string& text, web::json::value& value)
{
    // Text that is not JSON makes parse throw web::json::json_exception; the text "null" parses
    // but returns false.
    value = web::json::value::parse(text);
    return !value.is_null();
}

bool ModelBase::fromString(const std::string& text, std::shared_ptr<HttpContent>& value)
{
    if (!value)
    {
        // A missing target is created, while an existing one keeps its header fields and only gets
        // a new stream over the text.
        value = std::make_shared<HttpContent>();
    }
    value->setData(textStream(text));
    return true;
}

bool ModelBase::fromJson(const web::json::value& json, bool& value)
{
    // Anything but a JSON boolean, the string "true" included, stores false and fails.
    value = json.is_boolean() && json.as_bool();
    return json.is_boolean();
}

bool ModelBase::fromJson(const web::json::value& json, float& value)
{
    // Narrowing a double beyond the float range is undefined; such a number does not fit.
    if (json.is_double() && std::fabs(json.as_double()) <= std::numeric_limits<float>::max())
    {
        value = static_cast<float>(json.as_double());
        return true;
    }
    // NaN is the fallback because it compares unequal to every number, so it cannot pass for a
    // reading.
    value = std::numeric_limits<float>::quiet_NaN();
    return false;
}

bool ModelBase::fromJson(const web::json::value& json, double& value)
{
    value = json.is_double() ? json.as_double() : std::numeric_limits<double>::quiet_NaN();
    return json.is_double();
}

bool ModelBase::fromJson(const web::json::value& json, int32_t& value)
{
    // as_integer() wraps a wider integer (4294967301 would give 5): such a number does not fit.
    if (json.is_integer() && json.as_number().is_int32())
    {
        // Integers that fit pass; a fractional number such as 3.5 stores 0 and fails.
        value = json.as_number().to_int32();
        return true;
    }
    value = 0;
    return false;
}

bool ModelBase::fromJson(const web::json::value& json, int64_t& value)
{
    if (json.is_integer() && json.as_number().is_int64())
    {
        // An integer above the signed 64-bit range fails here and, since it is not fractional,
        // fails the check below as well.
        value = json.as_number().to_int64();
        return true;
    }
    // A floating value is truncated toward zero, but only when the result is representable.
    const double lowest = -9223372036854775808.0;
    // The bounds are -2^63 and 2^63, the upper one excluded because no int64_t holds it: 12.9
    // gives 12, -0.5 gives 0 and 1e19 fails.
    if (json.is_double() && std::isfinite(json.as_double()) && json.as_double() >= lowest && json.as_double() < -lowest)
    {
        value = static_cast<int64_t>(json.as_double());
        return true;
    }
    value = 0;
    return false;
}

bool ModelBase::fromJson(const web::json::value& json, std::string& value)
{
    // A non-string such as 5 stores an empty string, not "5", and fails.
    value = json.is_string() ? json.as_string() : std::string();
    return json.is_string();
}

bool ModelBase::fromJson(const web::json::value& json, utility::datetime& value)
{
    // Null is the empty date-time; any other value that is no string raises (as_string throws
    // web::json::json_exception) and leaves the target as it was.
    value = parseIso8601(json.is_null() ? std::string("NULL") : json.as_string());
    // Unlike fromString, a failed parse replaces the target with the uninitialised date-time.
    return value.is_initialized();
}

bool ModelBase::fromJson(const web::json::value& json, web::json::value& value)
{
    value = json;
    return !value.is_null();
}

bool ModelBase::fromJson(const web::json::value& json, std::shared_ptr<HttpContent>& value)
{
    if (!value)
    {
        // A null target gets nothing, and the read fails.
        return false;
    }
    // Once a member has the wrong type, the members after it are stored empty.
    bool ok = true;
    // Reports whether the key is present; the text is filled in only while every earlier member
    // read has succeeded.
    const auto readMember = [&json, &ok](const char* key, std::string& text) {
        if (!json.has_field(key))
        {
            return false;
        }
        if (ok)
        {
            ok = fromJson(json.at(key), text);
        }
        return true;
    };
    std::string text;
    if (readMember("ContentDisposition", text))
    {
        value->setContentDisposition(text);
    }
    // Cleared so that a member skipped after a failure is stored as empty text rather than with
    // the previous member's text.
    text.clear();
    if (readMember("ContentType", text))
    {
        value->setContentType(text);
    }
    text.clear();
    if (readMember("FileName", text))
    {
        value->setFileName(text);
    }
    text.clear();
    if (readMember("InputStream", text))
    {
        // fromBase64 throws on bad data after the three header fields have already been set.
        value->setData(fromBase64(text));
    }
    return ok;
}

template <typename T>
std::shared_ptr<HttpContent> ModelBase::toTextPart(const std::string& name, const T& value,
                                                   const std::string& contentType)
{
    // Every scalar part gets a fresh text stream, the name given by the caller, disposition
    // "form-data" and the content type passed in, which is empty for plain text fields.
    auto part = std::make_shared<HttpContent>();
    part->setName(name);
    part->setContentDisposition("form-data");
    part->setContentType(contentType);
    part->setData(textStream(toString(value)));
    return part;
}

template <typename T>
bool ModelBase::fromTextPart(std::shared_ptr<HttpContent> part, T& value)
{
    // A null part fails; otherwise the whole stream is parsed by the matching fromString.
    return part && fromString(readWholeStream(part->getData()), value);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, bool value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, float value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, double value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, int32_t value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, int64_t value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const std::string& value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const char* value,
                                                      const std::string& contentType)
{
    // A null pointer throws before any part is made.
    return toTextPart(name, nonNullText(value, "toHttpContent"), contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const utility::datetime& value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name, const web::json::value& value,
                                                      const std::string& contentType)
{
    return toTextPart(name, value, contentType);
}

std::shared_ptr<HttpContent> ModelBase::toHttpContent(const std::string& name,
                                                      const std::shared_ptr<HttpContent>& value)
{
    // A null source gives a blank part with no name and no stream, which HttpContent::writeTo
    // writes as nothing.
    auto part = std::make_shared<HttpContent>();
    if (value)
    {
        part->setName(name);
        part->setContentDisposition(value->getContentDisposition());
        part->setContentType(value->getContentType());
        part->setFileName(value->getFileName());
        // The header fields are copied but the stream is shared, so both parts move the same read
        // position.
        part->setData(value->getData());
    }
    return part;
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, bool& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, float& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, double& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, int32_t& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, int64_t& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, std::string& value)
{
    if (!part)
    {
        return false;
    }
    // The whole stream, white space included, becomes the value; a part without a stream gives
    // empty text and still succeeds.
    value = readWholeStream(part->getData());
    return true;
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, utility::datetime& value)
{
    if (!part)
    {
        return false;
    }
    // A failed parse replaces the target with the uninitialised date-time.
    value = parseIso8601(readWholeStream(part->getData()));
    return value.is_initialized();
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, web::json::value& value)
{
    return fromTextPart(std::move(part), value);
}

bool ModelBase::fromHttpContent(std::shared_ptr<HttpContent> part, std::shared_ptr<HttpContent>& value)
{
    if (!part)
    {
        return false;
    }
    if (!value)
    {
        value = std::make_shared<HttpContent>();
    }
    // The target gets its own text stream over the part's bytes instead of sharing the part's
    // stream.
    return fromString(readWholeStream(part->getData()), value);
}

std::string ModelBase::toBase64(std::shared_ptr<std::istream> value)
{
    return encodeBase64(readWholeStream(value));
}

std::string ModelBase::toBase64(std::string value)
{
    return encodeBase64(value);
}

std::shared_ptr<std::istream> ModelBase::fromBase64(const std::string& encoded)
{
    // Read from the left: the first stray character or the first "=" decides the error.
    std::string bytes;
    bytes.reserve(encoded.size() / 4 * 3 + 2);
    uint32_t accumulator = 0;
    int pendingBits = 0;
    for (std::size_t index = 0; index < encoded.size(); ++index)
    {
        const char character = encoded[index];
        // Decoding stops at the first "=", and the bytes decoded so far are the result once the
        // padding checks out.
        if (character == BASE64_PAD)
        {
            checkPadding(encoded, index);
            return textStream(bytes);
        }
        const std::size_t sextet = Base64Chars.find(character);
        if (sextet == std::string::npos)
        {
            throw web::json::json_exception("Non-Valid Character in Base 64!");
        }
        // Older bits are shifted past the top of the 32-bit value, which unsigned arithmetic
        // allows; at most the low 12 bits are ever read.
        accumulator = accumulator << 6 | static_cast<uint32_t>(sextet);
        pendingBits += 6;
        // A byte is emitted whenever eight bits are pending: "TWE=" gives "M" after its second
        // character and "a" after its third, and the two bits left over are dropped.
        if (pendingBits >= 8)
        {
            pendingBits -= 8;
            bytes += static_cast<char>((accumulator >> pendingBits) & 0xFF);
        }
    }
    if (encoded.size() % 4 != 0)
    {
        // Unpadded input must still come in whole groups of four, so "TWE" fails with the same
        // exception a stray character raises, while an empty string passes and decodes to nothing.
        throw web::json::json_exception("Non-Valid Character in Base 64!");
    }
    return textStream(bytes);
}

} // namespace model
} // namespace orchestrator
