#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <memory>
#include <string>

namespace orchestrator {
namespace model {

class DocumentResource;

// One signature session, with its state and its document.
class SignatureSessionResource : public ResourceBase<SignatureSessionResource>
{
public:
    bool isCompleted() const { return m_Completed.value; }
    void setCompleted(bool value) { m_Completed.set(value); }
    bool completedIsSet() const { return m_Completed.isSet; }
    void unsetCompleted() { m_Completed.unset(); }

    std::shared_ptr<DocumentResource> getDocument() const { return m_Document.value; }
    void setDocument(const std::shared_ptr<DocumentResource>& value) { m_Document.set(value); }
    bool documentIsSet() const { return m_Document.isSet; }
    void unsetDocument() { m_Document.unset(); }

    std::string getToken() const { return m_Token.value; }
    void setToken(const std::string& value) { m_Token.set(value); }
    bool tokenIsSet() const { return m_Token.isSet; }
    void unsetToken() { m_Token.unset(); }

    bool isValidated() const { return m_Validated.value; }
    void setValidated(bool value) { m_Validated.set(value); }
    bool validatedIsSet() const { return m_Validated.isSet; }
    void unsetValidated() { m_Validated.unset(); }

private:
    friend class ResourceBase<SignatureSessionResource>;
    static const FieldTable<SignatureSessionResource>& fields();

    ModelField<bool> m_Completed;
    ModelField<std::shared_ptr<DocumentResource>> m_Document;
    ModelField<std::string> m_Token;
    ModelField<bool> m_Validated;
};

extern template class ResourceBase<SignatureSessionResource>;

} // namespace model
} // namespace orchestrator
