/*
 * Declares a session model of two flags, a token and a shared document, each with its own is-set
 * flag. The document is only forward-declared, which keeps its header out of includers; the source
 * file includes it for the table. All conversion to and from JSON and multipart runs through the
 * inherited base.
 */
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
    // Read completedIsSet() first to tell an unset flag from a false one.
    bool isCompleted() const { return m_completed.value; }
    void setCompleted(bool value) { m_completed.set(value); }
    bool completedIsSet() const { return m_completed.isSet; }
    void unsetCompleted() { m_completed.unset(); }

    // Hands out a shared pointer, so the caller shares the document with this session rather than
    // getting a copy of it.
    std::shared_ptr<DocumentResource> getDocument() const { return m_document.value; }
    void setDocument(const std::shared_ptr<DocumentResource>& value) { m_document.set(value); }
    bool documentIsSet() const { return m_document.isSet; }
    void unsetDocument() { m_document.unset(); }

    std::string getToken() const { return m_token.value; }
    void setToken(const std::string& value) { m_token.set(value); }
    bool tokenIsSet() const { return m_token.isSet; }
    void unsetToken() { m_token.unset(); }

    bool isValidated() const { return m_validated.value; }
    void setValidated(bool value) { m_validated.set(value); }
    bool validatedIsSet() const { return m_validated.isSet; }
    void unsetValidated() { m_validated.unset(); }

private:
    friend class ResourceBase<SignatureSessionResource>;
    static const FieldTable<SignatureSessionResource>& fields();

    ModelField<bool> m_completed;
    ModelField<std::shared_ptr<DocumentResource>> m_document;
    ModelField<std::string> m_token;
    ModelField<bool> m_validated;
};

extern template class ResourceBase<SignatureSessionResource>;

} // namespace model
} // namespace orchestrator
