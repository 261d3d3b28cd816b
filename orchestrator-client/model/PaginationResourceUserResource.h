#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orchestrator {
namespace model {

class UserResource;

// One page of the user listing.
class PaginationResourceUserResource : public ResourceBase<PaginationResourceUserResource>
{
public:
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
    friend class ResourceBase<PaginationResourceUserResource>;
    static const FieldTable<PaginationResourceUserResource>& fields();

    ModelField<std::vector<std::shared_ptr<UserResource>>> m_Data;
    ModelField<int32_t> m_PageNumber;
    ModelField<int32_t> m_PageSize;
};

extern template class ResourceBase<PaginationResourceUserResource>;

} // namespace model
} // namespace orchestrator
