#pragma once

#include <cstddef>
#include <vector>

// Byte buffers that may hold key material, MACs or plaintext are wiped before their memory
// is given back, also the part that a shrinking resize leaves behind.

// Wipes every byte and empties the vector.
void wipeBytes(std::vector<unsigned char>& bytes) noexcept;

// Shortens the vector to length (never lengthens it), wiping the bytes cut off.
void cutBytes(std::vector<unsigned char>& bytes, std::size_t length) noexcept;
