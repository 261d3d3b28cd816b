#pragma once

#include <cpprest/producerconsumerstream.h>

#include <cstddef>
#include <cstdint>

namespace orchestrator {
namespace api {

// The body of one answer, kept in memory up to a limit. The HTTP library writes what it reads
// from the connection into it; a write past the limit fails with ApiException 500, on which
// the library drops the connection and ends the answer with that failure, so the rest of an
// oversized answer is never read.
class AnswerBuffer : public concurrency::streams::details::basic_producer_consumer_buffer<uint8_t>
{
public:
    explicit AnswerBuffer(std::size_t limit);

protected:
    using basic_producer_consumer_buffer<uint8_t>::_putn;

    pplx::task<std::size_t> _putn(const uint8_t* bytes, std::size_t count) override;
    pplx::task<int_type> _putc(uint8_t byte) override;
    // No block past the limit: the writer falls back to _putn, which fails.
    uint8_t* _alloc(std::size_t count) override;
    void _commit(std::size_t count) override;

private:
    bool fits(std::size_t count) const;
    // The failure of a write past the limit. The write side is closed first, without waiting:
    // the library then closes the buffer on the spot, where closing an open write side takes
    // tasks that it would wait for on the task pool's thread, the only one
    // (HttpRuntime::prepare).
    std::exception_ptr refuse();
    std::exception_ptr tooLarge() const;

    const std::size_t m_limit;
    // The library writes one piece after the other, never two at once.
    std::size_t m_written = 0;
};

} // namespace api
} // namespace orchestrator
