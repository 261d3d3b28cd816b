#pragma once

#include "OpenSslOwners.h"

#include <cstddef>
#include <string>
#include <vector>

// A file for OpenSSL, which never opens it by name: read whole into bytes as bReadInputFile
// reads it (a FIFO or a device would never end), then a read-only BIO over them that OpenSSL
// reads exactly as a file BIO of the file (BIO_new_file) and no byte more; bytes must outlive it.
// Null when the file cannot be read or no BIO made; failure then says why, for the log.
BioPtr readFileIntoMemoryBio(const char* what, const std::string& path, std::size_t maxSize,
                             std::vector<unsigned char>& bytes, std::string& failure);
