/*
 * Builds a test PKI and a token holding a signer. The constructor calls token.findSlotOnly, then
 * makes an EC CA key with a self-signed CA certificate. It then makes an RSA signer key with a
 * certificate from that CA (serial 0x1234), writes the CA certificate as PEM into the private
 * directory, and imports the signer's key and certificate under id. tokenSlots wraps one slot
 * query in C_Initialize and C_Finalize, so the library is uninitialised again afterwards.
 */
#include "CmsTestToken.h"

#include "vokt.h"

#include <stdexcept>

const char PKCS11_ENGINE_PATH[] = VANTOREL_PKCS11_ENGINE_PATH;

CmsTestToken::CmsTestToken()
{
    token.findSlotOnly();
    caKey = makeEcKey();
    caCertificate = issueCertificate({commonNameOnly("Vantorel Test CA"), 1, true}, caKey.get(), nullptr, caKey.get());
    signer.key = makeRsaKey();
    signer.certificate = issueCertificate({commonNameOnly("Vantorel Signer"), 0x1234, false}, signer.key.get(),
                                          caCertificate.get(), caKey.get());
    caFile = path("ca.pem");
    writeTextFile(caFile, certificatePem(caCertificate.get()));
    // Throws if either import fails, so a constructed fixture always has both objects on the
    // token.
    importSigner(token.slot(), token.pin(), id, signer.key.get(), signer.certificate.get());
}

std::string CmsTestToken::path(const std::string& name) const
{
    return (directory.path() / name).string();
}

std::vector<CK_SLOT_ID> CmsTestToken::tokenSlots()
{
    if (g_ptr->C_Initialize(nullptr) != CKR_OK) {
        throw std::runtime_error("C_Initialize failed");
    }
    // Room for 8 slots: count goes in as the capacity and comes back as the number written, and
    // CK_TRUE lists only slots with a token present.
    std::vector<CK_SLOT_ID> slots(8);
    CK_ULONG count = slots.size();
    const CK_RV rv = g_ptr->C_GetSlotList(CK_TRUE, slots.data(), &count);
    // Finalised before rv is checked, so the library is uninitialised on the error path as well.
    g_ptr->C_Finalize(nullptr);
    if (rv != CKR_OK) {
        throw std::runtime_error("C_GetSlotList failed");
    }
    slots.resize(count);
    return slots;
}

void CmsTestToken::importSigner(unsigned long slot, const std::string& pin, const std::vector<unsigned char>& id,
                                EVP_PKEY* key, X509* certificate)
{
    CCryptoUtils crypto;
    std::string err;
    // The key import takes the id as a string built byte for byte, and the certificate import
    // takes a pointer and length; both carry the same two bytes.
    const std::string idText(id.begin(), id.end());
    std::vector<unsigned char> certificateId = id;
    // The certificate is imported only if the key import returned CKR_OK; err then holds the
    // message of whichever call failed.
    if (crypto.rvImportPrivateKeyPEM(err, "", pin, slot, "signer", idText, pkcs8PrivateKeyPem(key).c_str()) != CKR_OK ||
        crypto.rvImportCert(err, slot, "signer", certificateId.data(), certificateId.size(),
                            certificatePem(certificate), false) != CKR_OK) {
        throw std::runtime_error("cannot put the signer on the token: " + err);
    }
}
