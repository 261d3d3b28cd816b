#pragma once

// What holds for every certificate summary the client shows, whatever certificate it came from.
#include "CCertificate.h"
#include "FuzzInput.h"

#include <cstddef>
#include <string>

namespace fuzz {

// Every name text stops before a zero character; the serial number is uppercase hexadecimal,
// with a minus sign before a negative one.
inline void checkSummary(const CCertificate& summary)
{
    for (const CDN* name : {&summary.subject, &summary.issuer}) {
        for (const std::string* text :
             {&name->commonName, &name->country, &name->locality, &name->organization, &name->email}) {
            check(text->find('\0') == std::string::npos);
        }
    }
    const std::size_t digits = summary.serial.rfind('-', 0) == 0 ? 1 : 0;
    check(summary.serial.find_first_not_of("0123456789ABCDEF", digits) == std::string::npos);
}

}  // namespace fuzz
