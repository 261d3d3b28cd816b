// A server's answer, read as the endpoints read it: the body parsed as JSON, then one
// resource (or a list of them) filled from it. Whatever the body: the only failure is the JSON
// library's own exception, and what a resource read it writes back as JSON that reads back the
// same.
#include "EveryResource.h"
#include "FuzzInput.h"

#include <cpprest/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using orchestrator::model::ModelBase;

// Writing what was read, and reading that again, never fails.
template <typename R>
void checkRoundTrip(const R& resource)
{
    const web::json::value written = resource.toJson();
    R reread;
    fuzz::check(reread.fromJson(written));
    fuzz::check(reread.toJson().serialize() == written.serialize());
}

template <typename R>
void readAnswer(const web::json::value& json)
{
    auto resource = std::make_shared<R>();
    try {
        ModelBase::fromJson(json, resource);
    } catch (const web::json::json_exception&) {
        return;
    }
    checkRoundTrip(*resource);
}

template <typename R>
void readListAnswer(const web::json::value& json)
{
    std::vector<std::shared_ptr<R>> list;
    try {
        ModelBase::fromJson(json, list);
    } catch (const web::json::json_exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(data, data + size);
    web::json::value json;
    try {
        json = web::json::value::parse(body);
    } catch (const web::json::json_exception&) {
        return 0;
    }
    fuzz::EveryResource::forEach([&json](auto tag) {
        readAnswer<typename decltype(tag)::Resource>(json);
        readListAnswer<typename decltype(tag)::Resource>(json);
    });
    return 0;
}
