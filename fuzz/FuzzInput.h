#pragma once

// What every fuzz target shares: a check that libFuzzer reports as a crash, and a reader
// that cuts one input into the several texts and numbers a parser takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

// Aborts, which libFuzzer reports with the input, when a property of the parser fails.
inline void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Fields of an input, read from the front: single bytes and texts that end at a newline.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_position == m_size; }

    // The next byte, or 0 at the end.
    std::uint8_t byte() { return empty() ? 0 : m_data[m_position++]; }

    // The next count bytes, or as many as are left.
    std::string bytes(std::size_t count)
    {
        const std::size_t taken = std::min(count, m_size - m_position);
        const std::string text(m_data + m_position, m_data + m_position + taken);
        m_position += taken;
        return text;
    }

    // The text up to the next newline (which is dropped), or the rest.
    std::string line()
    {
        const std::uint8_t* const start = m_data + m_position;
        const std::uint8_t* const end = std::find(start, m_data + m_size, '\n');
        m_position = static_cast<std::size_t>(end - m_data) + (end == m_data + m_size ? 0 : 1);
        return std::string(start, end);
    }

    std::string rest()
    {
        const std::string text(m_data + m_position, m_data + m_size);
        m_position = m_size;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

}  // namespace fuzz
