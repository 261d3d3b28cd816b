#pragma once

#include <cstddef>

// Every CSR, public key or private key PEM is written into a zeroed buffer of this size.
constexpr std::size_t kPemCapacity = 4096;
