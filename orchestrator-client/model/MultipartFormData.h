#pragma once

#include "model/HttpContent.h"
#include "model/IHttpBody.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

// A multipart/form-data body: the parts in the order added, framed by a boundary.
class MultipartFormData : public IHttpBody
{
public:
    // Draws a fresh random (version 4 UUID) boundary.
    MultipartFormData();
    explicit MultipartFormData(const std::string& boundary);
    ~MultipartFormData() override = default;

    // Throws ApiException 400 when a part's header fields would break the framing
    // (CR or LF anywhere, a double quote in a name or file name); nothing is written then.
    void writeTo(std::ostream& stream) override;
    // Appends the part and makes it the one found under its name. A null part is refused.
    virtual void add(std::shared_ptr<HttpContent> content);
    virtual std::string getBoundary() const;
    virtual std::shared_ptr<HttpContent> getContent(const std::string& name) const;
    virtual bool hasContent(const std::string& name) const;

private:
    std::string m_boundary;
    std::vector<std::shared_ptr<HttpContent>> m_contents;
    std::map<std::string, std::shared_ptr<HttpContent>> m_contentLookup;
};

} // namespace model
} // namespace orchestrator
