#pragma once

#include "webauthn.h"

#include <cstddef>

namespace webauthn {

// Writes the length that a result needs into the buffer's len; false when it exceeds the
// capacity the caller gave there.
inline bool reserve(webauthn_buf* buffer, std::size_t needed)
{
    const std::size_t capacity = buffer->len;
    buffer->len = needed;
    return needed <= capacity;
}

}  // namespace webauthn
