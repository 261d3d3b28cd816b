#pragma once

#include "OpenSslOwners.h"

#include <vector>

// A read-only memory BIO over bytes, which must outlive it; null when OpenSSL cannot make one.
BioPtr readOnlyMemoryBio(const std::vector<unsigned char>& bytes);
