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
class FolderResource;
class TrustResource;

// A project, with its folders and the trust it belongs to.
class ProjectResource : public ModelBase
{
public:
    void validate() override {}
    web::json::value toJson() const override;
    bool fromJson(const web::json::value& json) override;
    void toMultipart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) const override;
    bool fromMultiPart(std::shared_ptr<MultipartFormData> multipart, const std::string& namePrefix) override;

    std::vector<std::shared_ptr<FolderResource>>& getFolders() { return m_Folders.value; }
    void setFolders(const std::vector<std::shared_ptr<FolderResource>>& value) { m_Folders.set(value); }
    bool foldersIsSet() const { return m_Folders.isSet; }
    void unsetFolders() { m_Folders.unset(); }

    int64_t getId() const { return m_Id.value; }
    void setId(int64_t value) { m_Id.set(value); }
    bool idIsSet() const { return m_Id.isSet; }
    void unsetId() { m_Id.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::shared_ptr<TrustResource> getTrust() const { return m_Trust.value; }
    void setTrust(const std::shared_ptr<TrustResource>& value) { m_Trust.set(value); }
    bool trustIsSet() const { return m_Trust.isSet; }
    void unsetTrust() { m_Trust.unset(); }

private:
    static const FieldTable<ProjectResource>& fields();

    ModelField<std::vector<std::shared_ptr<FolderResource>>> m_Folders;
    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Name;
    ModelField<std::shared_ptr<TrustResource>> m_Trust;
};

} // namespace model
} // namespace orchestrator
