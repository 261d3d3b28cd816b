#include "OpenSslChecks.h"

#include "OpenSslDeleter.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

using vantorel::testing::OpenSslPtr;
using Pkey = OpenSslPtr<EVP_PKEY>;
using PkeyCtx = OpenSslPtr<EVP_PKEY_CTX>;

Pkey readPublicKey(const std::string& pem)
{
    const OpenSslPtr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        throw std::runtime_error("unreadable public key PEM");
    }
    return key;
}

PkeyCtx contextFor(EVP_PKEY* key)
{
    PkeyCtx context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context) {
        throw std::runtime_error("EVP_PKEY_CTX_new failed");
    }
    return context;
}

}  // namespace

std::vector<unsigned char> sha256(const std::string& text)
{
    std::vector<unsigned char> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

std::vector<unsigned char> sha256DigestInfo(const std::vector<unsigned char>& hash)
{
    static const unsigned char prefix[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                           0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    std::vector<unsigned char> digestInfo(sizeof prefix + hash.size());
    std::copy(hash.begin(), hash.end(), std::copy(std::begin(prefix), std::end(prefix), digestInfo.begin()));
    return digestInfo;
}

bool verifyEcdsaDer(const std::string& publicKeyPem, const std::vector<unsigned char>& hash, const unsigned char* der,
                    std::size_t derLength)
{
    const unsigned char* cursor = der;
    const OpenSslPtr<ECDSA_SIG> parsed(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(derLength)));
    if (!parsed || cursor != der + derLength) {
        return false;
    }
    unsigned char* reencoded = nullptr;
    const int reencodedLength = i2d_ECDSA_SIG(parsed.get(), &reencoded);
    const OpenSslPtr<unsigned char> reencodedOwner(reencoded);
    if (reencodedLength != static_cast<int>(derLength) || !std::equal(der, der + derLength, reencoded)) {
        return false;
    }

    const Pkey key = readPublicKey(publicKeyPem);
    const PkeyCtx context = contextFor(key.get());
    return EVP_PKEY_verify_init(context.get()) == 1 &&
           EVP_PKEY_verify(context.get(), der, derLength, hash.data(), hash.size()) == 1;
}

bool verifyRsaSha256(const std::string& publicKeyPem, const std::vector<unsigned char>& hash,
                     const std::vector<unsigned char>& signature)
{
    const Pkey key = readPublicKey(publicKeyPem);
    const PkeyCtx context = contextFor(key.get());
    return EVP_PKEY_verify_init(context.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_verify(context.get(), signature.data(), signature.size(), hash.data(), hash.size()) == 1;
}

std::vector<unsigned char> rsaOaepSha1Encrypt(const std::string& publicKeyPem, const std::vector<unsigned char>& plain)
{
    const Pkey key = readPublicKey(publicKeyPem);
    const PkeyCtx context = contextFor(key.get());
    std::size_t length = 0;
    if (EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) != 1 ||
        EVP_PKEY_encrypt(context.get(), nullptr, &length, plain.data(), plain.size()) != 1) {
        throw std::runtime_error("OpenSSL OAEP set-up failed");
    }
    std::vector<unsigned char> cipher(length);
    if (EVP_PKEY_encrypt(context.get(), cipher.data(), &length, plain.data(), plain.size()) != 1) {
        throw std::runtime_error("OpenSSL OAEP encryption failed");
    }
    cipher.resize(length);
    return cipher;
}

std::vector<unsigned char> hmacSha1(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> mac(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), mac.data(), &length) ==
        nullptr) {
        throw std::runtime_error("OpenSSL HMAC failed");
    }
    mac.resize(length);
    return mac;
}
