/*
 * Helpers shared by the model tests: one parses JSON text, the other recovers the part names in a
 * multipart form body by writing the body out and scanning its headers.
 */
#include "ModelTestSupport.h"

#include <regex>
#include <sstream>

namespace modeltest {

web::json::value json(const std::string& text)
{
    return web::json::value::parse(text);
}

std::vector<std::string> partNames(orchestrator::model::MultipartFormData& multipart)
{
    std::ostringstream body;
    multipart.writeTo(body);
    const std::string text = body.str();
    // Group 1 holds the text between the quotes, so a part with an empty name gives an empty
    // string.
    const std::regex disposition("Content-Disposition: form-data; name=\"([^\"]*)\"");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), disposition); match != std::sregex_iterator();
         ++match)
    {
        names.push_back((*match)[1]);
    }
    return names;
}

} // namespace modeltest
