#include "model/HttpContent.h"

#include <algorithm>
#include <iterator>

namespace orchestrator {
namespace model {

HttpContent::HttpContent() = default;

HttpContent::~HttpContent() = default;

std::string HttpContent::getContentDisposition() const
{
    return m_ContentDisposition;
}

void HttpContent::setContentDisposition(const std::string& value)
{
    m_ContentDisposition = value;
}

std::string HttpContent::getName() const
{
    return m_Name;
}

void HttpContent::setName(const std::string& value)
{
    m_Name = value;
}

std::string HttpContent::getFileName() const
{
    return m_FileName;
}

void HttpContent::setFileName(const std::string& value)
{
    m_FileName = value;
}

std::string HttpContent::getContentType() const
{
    return m_ContentType;
}

void HttpContent::setContentType(const std::string& value)
{
    m_ContentType = value;
}

std::shared_ptr<std::istream> HttpContent::getData() const
{
    return m_Data;
}

void HttpContent::setData(std::shared_ptr<std::istream> value)
{
    m_Data = std::move(value);
}

void HttpContent::writeTo(std::ostream& stream)
{
    // Blank parts (made for null values) carry no stream: they have no bytes to write.
    if (!m_Data)
    {
        return;
    }
    m_Data->clear();
    m_Data->seekg(0, std::ios::beg);
    std::copy(std::istreambuf_iterator<char>(*m_Data), std::istreambuf_iterator<char>(),
              std::ostreambuf_iterator<char>(stream));
}

} // namespace model
} // namespace orchestrator
