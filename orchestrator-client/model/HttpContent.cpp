/*
 * Holds the header fields of one form-data part as plain strings and its body as a shared input
 * stream, which writeTo copies out byte for byte.
 */
#include "model/HttpContent.h"

#include <algorithm>
#include <iterator>

namespace orchestrator {
namespace model {

HttpContent::HttpContent() = default;

HttpContent::~HttpContent() = default;

std::string HttpContent::getContentDisposition() const
{
    return m_contentDisposition;
}

void HttpContent::setContentDisposition(const std::string& value)
{
    m_contentDisposition = value;
}

std::string HttpContent::getName() const
{
    return m_name;
}

void HttpContent::setName(const std::string& value)
{
    m_name = value;
}

std::string HttpContent::getFileName() const
{
    return m_fileName;
}

void HttpContent::setFileName(const std::string& value)
{
    m_fileName = value;
}

std::string HttpContent::getContentType() const
{
    return m_contentType;
}

void HttpContent::setContentType(const std::string& value)
{
    m_contentType = value;
}

std::shared_ptr<std::istream> HttpContent::getData() const
{
    return m_data;
}

void HttpContent::setData(std::shared_ptr<std::istream> value)
{
    // The stream is shared, not copied: parts that ModelBase::toHttpContent makes from another
    // part hold the same stream and the same read position.
    m_data = std::move(value);
}

void HttpContent::writeTo(std::ostream& stream)
{
    // Blank parts (made for null values) carry no stream: they have no bytes to write.
    if (!m_data)
    {
        return;
    }
    // Clears the fail flags because seekg does nothing while failbit is set, then rewinds so every
    // write sends the whole body, even after earlier reads.
    m_data->clear();
    m_data->seekg(0, std::ios::beg);
    std::copy(std::istreambuf_iterator<char>(*m_data), std::istreambuf_iterator<char>(),
              std::ostreambuf_iterator<char>(stream));
}

} // namespace model
} // namespace orchestrator
