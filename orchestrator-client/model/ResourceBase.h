#pragma once

#include "model/ModelBase.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;

// The virtual operations of every resource R, written once over R's field table. R lists its
// fields in a private static fields() and befriends this base. The operations need the whole
// table, so each resource instantiates its base in its own source file, where the table is
// complete (template class ResourceBase<R>;), and its header declares that instantiation
// (extern template class ResourceBase<R>;): the table stays out of the headers.
template <typename R>
class ResourceBase : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

protected:
    ResourceBase() = default;

private:
    const R& resource() const { return static_cast<const R&>(*this); }
    R& resource() { return static_cast<R&>(*this); }
};

template <typename R>
web::json::value ResourceBase<R>::toJson() const
{
    return R::fields().toJson(resource());
}

template <typename R>
bool ResourceBase<R>::fromJson(const web::json::value& json)
{
    return R::fields().fromJson(resource(), json);
}

template <typename R>
void ResourceBase<R>::toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const
{
    R::fields().toMultipart(resource(), multipart, namePrefix);
}

template <typename R>
bool ResourceBase<R>::fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix)
{
    return R::fields().fromMultiPart(resource(), multipart, namePrefix);
}

} // namespace model
} // namespace orchestrator
