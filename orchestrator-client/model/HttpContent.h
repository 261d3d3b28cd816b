#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace orchestrator {
namespace model {

// One form-data part of a multipart body: header fields plus a shared data stream.
class HttpContent
{
public:
    HttpContent();
    virtual ~HttpContent();

    virtual std::string getContentDisposition() const;
    virtual void setContentDisposition(const std::string& value);

    virtual std::string getName() const;
    virtual void setName(const std::string& value);

    virtual std::string getFileName() const;
    virtual void setFileName(const std::string& value);

    virtual std::string getContentType() const;
    virtual void setContentType(const std::string& value);

    virtual std::shared_ptr<std::istream> getData() const;
    virtual void setData(std::shared_ptr<std::istream> value);

    // Writes the data from its start to its end; a part without data writes nothing.
    virtual void writeTo(std::ostream& stream);

private:
    std::string m_contentDisposition;
    std::string m_name;
    std::string m_fileName;
    std::string m_contentType;
    std::shared_ptr<std::istream> m_data;
};

} // namespace model
} // namespace orchestrator
