// Form-data parts whose names and contents come from outside, read into every resource the way
// a nested resource is read, and written out as a body. The first line is the name prefix, then
// each part is a name line and a content line. Whatever the parts: reading fails only with the
// JSON library's exception, and writing refuses a part that would break the framing with the
// client's own exception.
#include "EveryResource.h"
#include "FuzzInput.h"
#include "api/ApiException.h"
#include "model/HttpContent.h"
#include "model/MultipartFormData.h"

#include <cpprest/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

using orchestrator::model::HttpContent;
using orchestrator::model::MultipartFormData;

std::shared_ptr<MultipartFormData> partsOf(fuzz::FuzzInput& input)
{
    auto multipart = std::make_shared<MultipartFormData>("fuzz-boundary");
    while (!input.empty()) {
        auto part = std::make_shared<HttpContent>();
        part->setContentDisposition("form-data");
        part->setName(input.line());
        part->setData(std::make_shared<std::istringstream>(input.line()));
        multipart->add(part);
    }
    return multipart;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string prefix = input.line();
    const std::shared_ptr<MultipartFormData> multipart = partsOf(input);

    fuzz::EveryResource::forEach([&multipart, &prefix](auto tag) {
        typename decltype(tag)::Resource resource;
        try {
            resource.fromMultiPart(multipart, prefix);
        } catch (const web::json::json_exception&) {
        }
    });

    std::ostringstream body;
    try {
        multipart->writeTo(body);
    } catch (const orchestrator::api::ApiException& refused) {
        fuzz::check(refused.error_code().value() == 400 && body.str().empty());
    }
    return 0;
}
