// Base64 text from a server (a binary resource's content). Whatever the text: it is refused
// only with the JSON library's exception, and what it decodes to has one standard text that
// has the same length and decodes to the same bytes.
#include "FuzzInput.h"
#include "model/ModelBase.h"

#include <cpprest/json.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

using orchestrator::model::ModelBase;

std::string decode(const std::string& text)
{
    const std::shared_ptr<std::istream> stream = ModelBase::fromBase64(text);
    return std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(data, data + size);
    std::string bytes;
    try {
        bytes = decode(text);
    } catch (const web::json::json_exception&) {
        return 0;
    }
    const std::string standard = ModelBase::toBase64(bytes);
    fuzz::check(standard.size() == text.size());
    fuzz::check(decode(standard) == bytes);
    return 0;
}
