#pragma once

#include "SecretBuffer.h"

#include <string>

// Reads a whole file that holds a secret (a private key) straight into a SecretBuffer, with no
// stream buffer or growing string leaving copies behind. A zero byte follows the content (it
// is not counted in the size), so the bytes can be read as a C string. False when the file
// cannot be opened or read, or holds more than 1 MiB, far more than any key.
bool bReadSecretFile(const std::string& path, SecretBuffer& content);
