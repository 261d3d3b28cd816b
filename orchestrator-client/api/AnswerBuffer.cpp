/*
 * Enforces the size limit by counting every byte that enters through a put or a committed block,
 * and by checking each new piece against the room left before it is accepted. The first piece that
 * does not fit closes the write side and fails.
 */
#include "api/AnswerBuffer.h"

#include "api/ApiException.h"

#include <string>

namespace orchestrator {
namespace api {

namespace {

// Block size handed to the base buffer for its allocations.
constexpr std::size_t BLOCK_BYTES = 4096;
constexpr int REFUSED_ANSWER_CODE = 500;

} // namespace

AnswerBuffer::AnswerBuffer(std::size_t limit)
    : basic_producer_consumer_buffer<uint8_t>(BLOCK_BYTES)
    , m_limit(limit)
{
}

pplx::task<std::size_t> AnswerBuffer::_putn(const uint8_t* bytes, std::size_t count)
{
    if (!fits(count))
    {
        return pplx::task_from_exception<std::size_t>(refuse());
    }
    m_written += count;
    return basic_producer_consumer_buffer<uint8_t>::_putn(bytes, count);
}

pplx::task<AnswerBuffer::int_type> AnswerBuffer::_putc(uint8_t byte)
{
    if (!fits(1))
    {
        return pplx::task_from_exception<int_type>(refuse());
    }
    m_written += 1;
    return basic_producer_consumer_buffer<uint8_t>::_putc(byte);
}

uint8_t* AnswerBuffer::_alloc(std::size_t count)
{
    return fits(count) ? basic_producer_consumer_buffer<uint8_t>::_alloc(count) : nullptr;
}

void AnswerBuffer::_commit(std::size_t count)
{
    m_written += count;
    basic_producer_consumer_buffer<uint8_t>::_commit(count);
}

bool AnswerBuffer::fits(std::size_t count) const
{
    // Compares against the room left instead of adding the two counts, so the sum cannot wrap:
    // with 10 bytes left, 10 fits and 11 does not.
    return count <= m_limit - m_written;
}

std::exception_ptr AnswerBuffer::refuse()
{
    close(std::ios_base::out);
    return tooLarge();
}

std::exception_ptr AnswerBuffer::tooLarge() const
{
    return std::make_exception_ptr(
        ApiException(REFUSED_ANSWER_CODE,
                     "ApiClient->callApi: answer refused, it is larger than " + std::to_string(m_limit) + " bytes"));
}

} // namespace api
} // namespace orchestrator
