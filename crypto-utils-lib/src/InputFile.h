#pragma once

#include "SecretBuffer.h"

#include <cstddef>
#include <string>
#include <vector>

// Every file that the token layer reads by path is read here, whole, through one descriptor. The
// file is opened without blocking (a FIFO with no writer would hold a blocking open forever) and
// read only when fstat shows a regular file of at most maxSize bytes: a FIFO or a device such as
// /dev/zero may never end, a directory has no content. On failure, content is left as it was
// and failure says which file could not be read and why, for the log:
// "Cannot read <what> <path>: <reason>".
bool bReadInputFile(const char* what, const std::string& path, std::size_t maxSize, std::vector<unsigned char>& content,
                    std::string& failure);

// The same for a file that holds a secret (a private key), read straight into its owner with no
// copy left behind. A zero byte follows the content, not counted in its size, so the bytes can
// be read as a C string.
bool bReadInputFile(const char* what, const std::string& path, std::size_t maxSize, SecretBuffer& content,
                    std::string& failure);
