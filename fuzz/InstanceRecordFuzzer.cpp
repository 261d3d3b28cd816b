// The record beside the single-instance lock, as a later start reads it while the holder may be
// writing it: a record is taken only whole, what is taken writes back to the same bytes, and no
// prefix of a record is taken for one.
#include "FuzzInput.h"
#include "InstanceLock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<InstanceLock::Holder> holder = InstanceLock::ParseRecord(bytes);
    if (!holder) {
        return 0;
    }
    fuzz::check(holder->pid > 0);
    fuzz::check(holder->socketPath.empty() || holder->socketPath.front() == '/');
    fuzz::check(InstanceLock::FormatRecord(*holder) == bytes);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        fuzz::check(!InstanceLock::ParseRecord(bytes.substr(0, length)));
    }
    return 0;
}
