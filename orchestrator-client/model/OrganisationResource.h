/*
 * Models an organisation with ten fields, each held in a ModelField that pairs the value with its
 * is-set flag. Every field has a getter, a setter that also marks it set, an IsSet query and an
 * unset that clears only the flag. The private fields() table is what ResourceBase uses to reach
 * the members; friendship gives it access. The extern template declaration keeps including files
 * from instantiating ResourceBase for this class themselves.
 */
#pragma once

#include "model/ModelField.h"
#include "model/ResourceBase.h"

#include <cstdint>
#include <string>

namespace orchestrator {
namespace model {

// An organisation with its postal address.
class OrganisationResource : public ResourceBase<OrganisationResource>
{
public:
    // Returns a copy of the stored text whether or not the field is set, so an unset field reads
    // as empty text, or as the value it held before unsetAddress1.
    std::string getAddress1() const { return m_address1.value; }
    void setAddress1(const std::string& value) { m_address1.set(value); }
    bool address1IsSet() const { return m_address1.isSet; }
    void unsetAddress1() { m_address1.unset(); }

    std::string getAddress2() const { return m_address2.value; }
    void setAddress2(const std::string& value) { m_address2.set(value); }
    bool address2IsSet() const { return m_address2.isSet; }
    void unsetAddress2() { m_address2.unset(); }

    std::string getCity() const { return m_city.value; }
    void setCity(const std::string& value) { m_city.set(value); }
    bool cityIsSet() const { return m_city.isSet; }
    void unsetCity() { m_city.unset(); }

    std::string getCountry() const { return m_country.value; }
    void setCountry(const std::string& value) { m_country.set(value); }
    bool countryIsSet() const { return m_country.isSet; }
    void unsetCountry() { m_country.unset(); }

    // A field that was never set reads false, just like an explicit false; enabledIsSet tells the
    // two apart.
    bool isEnabled() const { return m_enabled.value; }
    void setEnabled(bool value) { m_enabled.set(value); }
    bool enabledIsSet() const { return m_enabled.isSet; }
    void unsetEnabled() { m_enabled.unset(); }

    // An id that was never set reads 0, so idIsSet, not the value, shows whether an id is present.
    int64_t getId() const { return m_id.value; }
    void setId(int64_t value) { m_id.set(value); }
    bool idIsSet() const { return m_id.isSet; }
    void unsetId() { m_id.unset(); }

    std::string getLocality() const { return m_locality.value; }
    void setLocality(const std::string& value) { m_locality.set(value); }
    bool localityIsSet() const { return m_locality.isSet; }
    void unsetLocality() { m_locality.unset(); }

    std::string getName() const { return m_name.value; }
    void setName(const std::string& value) { m_name.set(value); }
    bool nameIsSet() const { return m_name.isSet; }
    void unsetName() { m_name.unset(); }

    std::string getPostalCode() const { return m_postalCode.value; }
    void setPostalCode(const std::string& value) { m_postalCode.set(value); }
    bool postalCodeIsSet() const { return m_postalCode.isSet; }
    void unsetPostalCode() { m_postalCode.unset(); }

    std::string getRegistrationNumber() const { return m_registrationNumber.value; }
    void setRegistrationNumber(const std::string& value) { m_registrationNumber.set(value); }
    bool registrationNumberIsSet() const { return m_registrationNumber.isSet; }
    void unsetRegistrationNumber() { m_registrationNumber.unset(); }

private:
    // Friendship lets ResourceBase call the private fields() without exposing the table to other
    // code.
    friend class ResourceBase<OrganisationResource>;
    static const FieldTable<OrganisationResource>& fields();

    ModelField<std::string> m_address1;
    ModelField<std::string> m_address2;
    ModelField<std::string> m_city;
    ModelField<std::string> m_country;
    ModelField<bool> m_enabled;
    ModelField<int64_t> m_id;
    ModelField<std::string> m_locality;
    ModelField<std::string> m_name;
    ModelField<std::string> m_postalCode;
    ModelField<std::string> m_registrationNumber;
};

// Paired with the explicit instantiation in OrganisationResource.cpp.
extern template class ResourceBase<OrganisationResource>;

} // namespace model
} // namespace orchestrator
