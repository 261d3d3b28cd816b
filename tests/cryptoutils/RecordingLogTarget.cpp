/*
 * Records every log call as a level and fully formatted text, so tests can compare the exact
 * records a call produced.
 */
#include "RecordingLogTarget.h"

#include <cstdarg>
#include <cstdio>

void RecordingLogTarget::log(int level, const std::string& text)
{
    m_records.emplace_back(level, text);
}

void RecordingLogTarget::log(int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // The first vsnprintf consumes its argument list, so a copy is used to measure the length. The
    // second pass writes into the string, and size plus one leaves room for the terminator.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    m_records.emplace_back(level, text);
}

const std::vector<RecordingLogTarget::Record>& RecordingLogTarget::records() const
{
    return m_records;
}
