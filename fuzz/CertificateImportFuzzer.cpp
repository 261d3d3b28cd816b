// A certificate file or text that a user imports to the token. Whatever the bytes: the import
// succeeds exactly when mbed TLS's parser finds a certificate in them, and then the token
// receives one certificate object of the template's eight attributes, with the first
// certificate that parses and its subject, byte for byte; a refused input reaches no token.
//
// Input: a byte that says file (odd) or text (even), then the content.
#include "FuzzInput.h"
#include "MbedTlsOwners.h"
#include "MemoryFile.h"
#include "RecordingTokenList.h"
#include "SilentLogTarget.h"
#include "cryptoutils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzz::check;

const std::string LABEL = "imported";
const std::string ID = "\x01\x02";

std::string bytesOf(const mbedtls_x509_buf& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.p), buffer.len);
}

template <typename Value>
std::string bytesOf(const Value& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// What mbed TLS's parser makes of the whole input; its first certificate is what the token gets.
int parseEveryCertificate(CertificateChain& chain, const std::string& content, const std::string* path)
{
    if (path != nullptr) {
        return mbedtls_x509_crt_parse_file(chain.get(), path->c_str());
    }
    std::vector<unsigned char> text(content.begin(), content.end());
    text.push_back(0);
    return mbedtls_x509_crt_parse(chain.get(), text.data(), text.size());
}

void checkStored(const fuzz::RecordedObject& object, const mbedtls_x509_crt& certificate)
{
    const fuzz::RecordedObject expected = {
        {CKA_CLASS, bytesOf(CK_OBJECT_CLASS{CKO_CERTIFICATE})},
        {CKA_TOKEN, bytesOf(CK_BBOOL{CK_TRUE})},
        {CKA_PRIVATE, bytesOf(CK_BBOOL{CK_FALSE})},
        {CKA_CERTIFICATE_TYPE, bytesOf(CK_CERTIFICATE_TYPE{CKC_X_509})},
        {CKA_ID, ID},
        {CKA_LABEL, LABEL},
        {CKA_SUBJECT, bytesOf(certificate.subject_raw)},
        {CKA_VALUE, bytesOf(certificate.raw)},
    };
    check(object.size() == expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        check(object[index].type == expected[index].type && object[index].value == expected[index].value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const bool fromFile = (input.byte() & 1) != 0;
    const std::string content = input.rest();
    std::unique_ptr<fuzz::MemoryFile> file;
    std::string path;
    if (fromFile) {
        file = std::make_unique<fuzz::MemoryFile>(content);
        path = file->path();
    }

    fuzz::SilentLogTarget log;
    CCryptoUtils crypto(&log);
    std::string err;
    std::string id = ID;
    fuzz::RecordingTokenList token;
    const CK_RV result = crypto.rvImportCert(err, 0, LABEL, reinterpret_cast<unsigned char*>(id.data()), id.size(),
                                             fromFile ? path : content, fromFile);
    check(token.closedAgain());

    CertificateChain chain;
    const int parsed = parseEveryCertificate(chain, content, fromFile ? &path : nullptr);
    if (parsed < 0 || chain.get()->raw.len == 0) {
        check(result == CKR_FUNCTION_FAILED && err == "Failed to read PEM file.");
        check(token.createdObjects().empty());
    } else {
        check(result == CKR_OK && err.empty());
        check(token.createdObjects().size() == 1);
        checkStored(token.createdObjects()[0], *chain.get());
    }
    return 0;
}
