/*
 * Models one page of users: a list of user resources plus the page number and page size, each held
 * in a ModelField with its is-set flag. Its accessors follow the same get, set, IsSet and unset
 * pattern as the other resources. Conversion runs through ResourceBase, using the private fields()
 * table.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orchestrator {
namespace model {

// A forward declaration is enough here, because this header names UserResource only inside shared
// pointers.
class UserResource;

// One page of the user listing.
class PaginationResourceUserResource : public ResourceBase<PaginationResourceUserResource>
{
public:
    // Returns a mutable reference, so the list can be edited in place; such edits do not change
    // dataIsSet. Being non-const, it cannot be called on a const page.
    std::vector<std::shared_ptr<UserResource>>& getData() { return m_data.value; }
    void setData(const std::vector<std::shared_ptr<UserResource>>& value) { m_data.set(value); }
    bool dataIsSet() const { return m_data.isSet; }
    void unsetData() { m_data.unset(); }

    // A page number that was never set reads 0; pageNumberIsSet shows whether the value came from
    // a set call or a read.
    int32_t getPageNumber() const { return m_pageNumber.value; }
    void setPageNumber(int32_t value) { m_pageNumber.set(value); }
    bool pageNumberIsSet() const { return m_pageNumber.isSet; }
    void unsetPageNumber() { m_pageNumber.unset(); }

    int32_t getPageSize() const { return m_pageSize.value; }
    void setPageSize(int32_t value) { m_pageSize.set(value); }
    bool pageSizeIsSet() const { return m_pageSize.isSet; }
    void unsetPageSize() { m_pageSize.unset(); }

private:
    friend class ResourceBase<PaginationResourceUserResource>;
    static const FieldTable<PaginationResourceUserResource>& fields();

    ModelField<std::vector<std::shared_ptr<UserResource>>> m_data;
    ModelField<int32_t> m_pageNumber;
    ModelField<int32_t> m_pageSize;
};

extern template class ResourceBase<PaginationResourceUserResource>;

} // namespace model
} // namespace orchestrator
