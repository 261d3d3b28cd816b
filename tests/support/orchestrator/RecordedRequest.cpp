/*
 * Looks up recorded headers by name without regard to case; header returns the first match in
 * arrival order.
 */
#include "RecordedRequest.h"

#include <algorithm>
#include <cctype>

namespace vantorel::testing {
namespace {

bool equalsIgnoringCase(const std::string& left, const std::string& right)
{
    // Characters pass through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [headerName, value] : headers) {
        if (equalsIgnoringCase(headerName, name)) {
            return value;
        }
    }
    // An absent header and an empty value both give ""; hasHeader tells them apart.
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return headerCount(name) != 0;
}

std::size_t RecordedRequest::headerCount(const std::string& name) const
{
    return static_cast<std::size_t>(std::count_if(
        headers.begin(), headers.end(), [&name](const auto& entry) { return equalsIgnoringCase(entry.first, name); }));
}

}  // namespace vantorel::testing
