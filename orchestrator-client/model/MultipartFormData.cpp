/*
 * Builds a multipart/form-data body. Parts are kept in the order they were added, and a map finds
 * the most recent part added under each name. writeTo first checks the header fields of every part
 * and throws before anything is written. It then emits each part as a delimiter line, a
 * Content-Disposition line with optional name and filename, an optional Content-Type line, a blank
 * line and the raw data. A closing delimiter ends the body. Each part's data stream is rewound and
 * read whole, so the same body can be written more than once.
 */
#include "model/MultipartFormData.h"

#include "api/ApiException.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <stdexcept>

namespace orchestrator {
namespace model {

namespace {

bool containsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool containsLineBreakOrQuote(const std::string& text)
{
    return text.find_first_of("\r\n\"") != std::string::npos;
}

// Header fields are written raw between quotes and line ends, so a line break would start a
// header or part of the sender's choosing and a quote would end the quoted name early.
void checkHeaderFields(const HttpContent& part)
{
    if (containsLineBreakOrQuote(part.getName()))
    {
        throw api::ApiException(400, "MultipartFormData->writeTo: part name must not contain CR, LF or a double quote");
    }
    if (containsLineBreakOrQuote(part.getFileName()))
    {
        throw api::ApiException(400, "MultipartFormData->writeTo: file name must not contain CR, LF or a double quote");
    }
    if (containsLineBreak(part.getContentDisposition()))
    {
        throw api::ApiException(400, "MultipartFormData->writeTo: content disposition must not contain CR or LF");
    }
    if (containsLineBreak(part.getContentType()))
    {
        throw api::ApiException(400, "MultipartFormData->writeTo: content type must not contain CR or LF");
    }
}

// Measures the stream by seeking to its end, then reads it in one piece. A part without a data
// stream gets its headers and no body bytes.
void writeData(const HttpContent& part, std::ostream& stream)
{
    const std::shared_ptr<std::istream> data = part.getData();
    if (!data)
    {
        return;
    }
    // Clears eof or fail flags left by an earlier read, such as a previous writeTo, which would
    // otherwise make the seeks fail.
    data->clear();
    data->seekg(0, std::ios::end);
    const std::streamoff length = data->tellg();
    // A stream that cannot seek reports -1 or sets its fail flag; throwing here avoids allocating
    // a buffer from a bad length.
    if (!*data || length < 0)
    {
        throw std::length_error("MultipartFormData->writeTo: cannot determine the length of the data of part \"" +
                                part.getName() + "\"");
    }
    data->seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::string::size_type>(length), '\0');
    data->read(&bytes[0], length);
    // gcount is used rather than length, so a stream that yields fewer bytes than it reported
    // writes only what was actually read.
    stream.write(bytes.data(), data->gcount());
}

} // namespace

// The boundary is the 36-character text form of a random UUID.
MultipartFormData::MultipartFormData()
    : m_boundary(boost::uuids::to_string(boost::uuids::random_generator()()))
{
}

// The given boundary is used exactly as passed; it is not checked against the part data.
MultipartFormData::MultipartFormData(const std::string& boundary)
    : m_boundary(boundary)
{
}

void MultipartFormData::writeTo(std::ostream& stream)
{
    // Validation runs as a separate first pass so that a bad part found late does not leave a
    // half-written body in the stream.
    for (const auto& part : m_contents)
    {
        checkHeaderFields(*part);
    }
    for (const auto& part : m_contents)
    {
        // Every delimiter, the first one included, is preceded by CRLF, so the body starts with
        // CRLF.
        stream << "\r\n--" << m_boundary << "\r\n";
        stream << "Content-Disposition: " << part->getContentDisposition();
        if (!part->getName().empty())
        {
            stream << "; name=\"" << part->getName() << "\"";
        }
        if (!part->getFileName().empty())
        {
            stream << "; filename=\"" << part->getFileName() << "\"";
        }
        stream << "\r\n";
        if (!part->getContentType().empty())
        {
            stream << "Content-Type: " << part->getContentType() << "\r\n";
        }
        stream << "\r\n";
        writeData(*part, stream);
    }
    // With no parts, only this closing delimiter is written.
    stream << "\r\n--" << m_boundary << "--\r\n";
}

void MultipartFormData::add(std::shared_ptr<HttpContent> content)
{
    if (!content)
    {
        throw api::ApiException(400, "MultipartFormData->add: part must not be null");
    }
    // On a duplicate name the lookup keeps only the newer part. Both parts stay in m_contents, and
    // writeTo writes both.
    m_contentLookup[content->getName()] = content;
    m_contents.push_back(std::move(content));
}

std::string MultipartFormData::getBoundary() const
{
    return m_boundary;
}

std::shared_ptr<HttpContent> MultipartFormData::getContent(const std::string& name) const
{
    const auto found = m_contentLookup.find(name);
    // An unknown name gives a null pointer, not an exception.
    return found == m_contentLookup.end() ? nullptr : found->second;
}

bool MultipartFormData::hasContent(const std::string& name) const
{
    return m_contentLookup.count(name) != 0;
}

} // namespace model
} // namespace orchestrator
