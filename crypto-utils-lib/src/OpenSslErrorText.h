#pragma once

#include <openssl/bio.h>

#include <string>

// Appends OpenSSL's error queue (emptying it) to the memory BIO messages and returns all that
// messages holds: what OpenSSL said about a failed operation.
std::string openSslErrorText(BIO* messages);
