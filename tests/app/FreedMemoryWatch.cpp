#include "FreedMemoryWatch.h"

#include <wx/string.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// glibc's own functions, which the replacements below pass every call on to.
extern "C" void __libc_free(void* pointer);
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {

constexpr std::size_t MAX_PATTERN_LENGTH = 1024;

struct Pattern {
    unsigned char bytes[MAX_PATTERN_LENGTH];
    std::size_t length;
};

// Plain storage: the free() below may run before and after any constructor or destructor.
Pattern s_patterns[2];
std::atomic<bool> s_armed{false};
std::atomic<unsigned> s_hits{0};

void setPattern(Pattern& pattern, const void* bytes, std::size_t length)
{
    if (length == 0 || length > MAX_PATTERN_LENGTH) {
        throw std::invalid_argument("a watched secret must have 1 to 1024 bytes in each form");
    }
    std::memcpy(pattern.bytes, bytes, length);
    pattern.length = length;
}

bool holdsPattern(const void* block, std::size_t size)
{
    for (const Pattern& pattern : s_patterns) {
        if (pattern.length != 0 && memmem(block, size, pattern.bytes, pattern.length) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" void free(void* pointer) noexcept
{
    if (pointer != nullptr && s_armed.load(std::memory_order_acquire) &&
        holdsPattern(pointer, malloc_usable_size(pointer))) {
        s_hits.fetch_add(1, std::memory_order_relaxed);
    }
    __libc_free(pointer);
}

// A block handed out while the watch is armed starts clean: bytes that an earlier owner left in
// that memory (a copy freed before the watch was armed) must not count as a copy freed while
// armed.
extern "C" void* malloc(std::size_t size) noexcept
{
    void* block = __libc_malloc(size);
    if (block != nullptr && s_armed.load(std::memory_order_acquire)) {
        std::memset(block, 0, malloc_usable_size(block));
    }
    return block;
}

// While armed, a moved block goes through the two functions above, so its new tail is clean and
// its old place is looked into.
extern "C" void* realloc(void* pointer, std::size_t size) noexcept
{
    if (pointer == nullptr || !s_armed.load(std::memory_order_acquire)) {
        return __libc_realloc(pointer, size);
    }
    if (size == 0) {
        free(pointer);
        return nullptr;
    }
    void* block = malloc(size);
    if (block != nullptr) {
        std::memcpy(block, pointer, std::min(size, malloc_usable_size(pointer)));
        free(pointer);
    }
    return block;
}

namespace vantorel::testing {

FreedMemoryWatch::FreedMemoryWatch(const std::string& secretUtf8)
{
    const wxString wide = wxString::FromUTF8(secretUtf8);
    setPattern(s_patterns[0], secretUtf8.data(), secretUtf8.size());
    setPattern(s_patterns[1], wide.wc_str(), wide.length() * sizeof(wchar_t));
    s_hits = 0;
}

FreedMemoryWatch::~FreedMemoryWatch()
{
    disarm();
    for (Pattern& pattern : s_patterns) {
        pattern.length = 0;
    }
}

void FreedMemoryWatch::arm()
{
    s_armed.store(true, std::memory_order_release);
}

void FreedMemoryWatch::disarm()
{
    s_armed.store(false, std::memory_order_release);
}

unsigned FreedMemoryWatch::hits() const
{
    return s_hits.load();
}

}  // namespace vantorel::testing
