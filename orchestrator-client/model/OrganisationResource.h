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
    std::string getAddress1() const { return m_Address1.value; }
    void setAddress1(const std::string& value) { m_Address1.set(value); }
    bool address1IsSet() const { return m_Address1.isSet; }
    void unsetAddress1() { m_Address1.unset(); }

    std::string getAddress2() const { return m_Address2.value; }
    void setAddress2(const std::string& value) { m_Address2.set(value); }
    bool address2IsSet() const { return m_Address2.isSet; }
    void unsetAddress2() { m_Address2.unset(); }

    std::string getCity() const { return m_City.value; }
    void setCity(const std::string& value) { m_City.set(value); }
    bool cityIsSet() const { return m_City.isSet; }
    void unsetCity() { m_City.unset(); }

    std::string getCountry() const { return m_Country.value; }
    void setCountry(const std::string& value) { m_Country.set(value); }
    bool countryIsSet() const { return m_Country.isSet; }
    void unsetCountry() { m_Country.unset(); }

    bool isEnabled() const { return m_Enabled.value; }
    void setEnabled(bool value) { m_Enabled.set(value); }
    bool enabledIsSet() const { return m_Enabled.isSet; }
    void unsetEnabled() { m_Enabled.unset(); }

    int64_t getId() const { return m_Id.value; }
    void setId(int64_t value) { m_Id.set(value); }
    bool idIsSet() const { return m_Id.isSet; }
    void unsetId() { m_Id.unset(); }

    std::string getLocality() const { return m_Locality.value; }
    void setLocality(const std::string& value) { m_Locality.set(value); }
    bool localityIsSet() const { return m_Locality.isSet; }
    void unsetLocality() { m_Locality.unset(); }

    std::string getName() const { return m_Name.value; }
    void setName(const std::string& value) { m_Name.set(value); }
    bool nameIsSet() const { return m_Name.isSet; }
    void unsetName() { m_Name.unset(); }

    std::string getPostalCode() const { return m_PostalCode.value; }
    void setPostalCode(const std::string& value) { m_PostalCode.set(value); }
    bool postalCodeIsSet() const { return m_PostalCode.isSet; }
    void unsetPostalCode() { m_PostalCode.unset(); }

    std::string getRegistrationNumber() const { return m_RegistrationNumber.value; }
    void setRegistrationNumber(const std::string& value) { m_RegistrationNumber.set(value); }
    bool registrationNumberIsSet() const { return m_RegistrationNumber.isSet; }
    void unsetRegistrationNumber() { m_RegistrationNumber.unset(); }

private:
    friend class ResourceBase<OrganisationResource>;
    static const FieldTable<OrganisationResource>& fields();

    ModelField<std::string> m_Address1;
    ModelField<std::string> m_Address2;
    ModelField<std::string> m_City;
    ModelField<std::string> m_Country;
    ModelField<bool> m_Enabled;
    ModelField<int64_t> m_Id;
    ModelField<std::string> m_Locality;
    ModelField<std::string> m_Name;
    ModelField<std::string> m_PostalCode;
    ModelField<std::string> m_RegistrationNumber;
};

extern template class ResourceBase<OrganisationResource>;

} // namespace model
} // namespace orchestrator
