#pragma once

#include "OpenSslOwners.h"

#include <cstddef>
#include <string>
#include <vector>

// A read-only memory BIO over bytes, which must outlive it; null when OpenSSL cannot make one.
BioPtr readOnlyMemoryBio(const std::vector<unsigned char>& bytes);

// A file for OpenSSL, which never opens it by name: read whole into bytes as bReadInputFile
// reads it (a FIFO or a device would never end), then a read-only memory BIO over them. Null
// when the file cannot be read or no BIO made; failure then says why, for the log.
BioPtr readFileIntoMemoryBio(const char* what, const std::string& path, std::size_t maxSize,
                             std::vector<unsigned char>& bytes, std::string& failure);
