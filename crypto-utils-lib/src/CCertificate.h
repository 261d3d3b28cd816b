#pragma once

#include <ctime>
#include <string>

// Distinguished-name summary: the first entry of each attribute as UTF-8 text, empty when the
// name has none.
class CDN {
public:
    std::string commonName;    // commonName
    std::string country;       // countryName
    std::string locality;      // localityName
    std::string organization;  // organizationName
    std::string email;         // the "mail" attribute (rfc822Mailbox), not PKCS #9 emailAddress
};

// Certificate summary.
class CCertificate {
public:
    CDN subject;
    CDN issuer;
    std::tm notBefore{};  // start of validity, UTC
    std::tm notAfter{};   // end of validity, UTC
    // Uppercase hexadecimal, two digits per byte ("0A" for 10), "0" for zero, "-" before a
    // negative number; empty when the serial cannot be converted.
    std::string serial;
    // True when CMS verification accepted this signer only because the caller allowed
    // self-signed signers: nothing vouches for it but its own key.
    bool acceptedSelfSigned = false;
};
