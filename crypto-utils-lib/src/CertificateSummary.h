#pragma once

#include "CCertificate.h"

#include <openssl/x509.h>

#include <string>

// Certificate summaries from OpenSSL certificates and names.

CCertificate X509CertToCCertificate(X509* certificate);

// Fills the five fields of dn from name.
void X509CertToDN(X509_NAME* name, CDN& dn);

// The first entry of this NID in the name as UTF-8 text (BMPString, UniversalString and the
// other string types converted), up to its first zero character; empty when there is none.
std::string X509NameToString(X509_NAME* name, int nid);
