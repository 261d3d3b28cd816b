#pragma once

#include "model/ModelBase.h"
#include "model/ModelField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

template <typename R>
class FieldTable;
class UserResource;

// One page of the user listing.
class PaginationResourceUserResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::vector<std::shared_ptr<UserResource>>& getData() { return m_Data.value; }
    void setData(const std::vector<std::shared_ptr<UserResource>>& value) { m_Data.set(value); }
    bool dataIsSet() const { return m_Data.isSet; }
    void unsetData() { m_Data.unset(); }

    int32_t getPageNumber() const { return m_PageNumber.value; }
    void setPageNumber(int32_t value) { m_PageNumber.set(value); }
    bool pageNumberIsSet() const { return m_PageNumber.isSet; }
    void unsetPageNumber() { m_PageNumber.unset(); }

    int32_t getPageSize() const { return m_PageSize.value; }
    void setPageSize(int32_t value) { m_PageSize.set(value); }
    bool pageSizeIsSet() const { return m_PageSize.isSet; }
    void unsetPageSize() { m_PageSize.unset(); }

private:
    static const FieldTable<PaginationResourceUserResource>& fields();

    ModelField<std::vector<std::shared_ptr<UserResource>>> m_Data;
    ModelField<int32_t> m_PageNumber;
    ModelField<int32_t> m_PageSize;
};

} // namespace model
} // namespace orchestrator
