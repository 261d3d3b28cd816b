/*
 * Wraps the OpenSSL calls the software authenticator needs: P-256 keys (generation, import from
 * raw coordinates, export, ECDSA signing and ECDH), SHA-256, HMAC, HKDF, unpadded AES-256-CBC and
 * a self-signed certificate. Each OpenSSL object is held in an OpenSslPtr so it is freed on every
 * path. Each failed step goes through require, which throws std::runtime_error naming the step, so
 * callers get either a full result or an exception.
 */
#include "Crypto.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace vantorel::testing::crypto {
namespace {

using PkeyContext = OpenSslPtr<EVP_PKEY_CTX>;
using DigestContext = OpenSslPtr<EVP_MD_CTX>;
using CipherContext = OpenSslPtr<EVP_CIPHER_CTX>;
using ParamBuilder = OpenSslPtr<OSSL_PARAM_BLD>;
using Params = OpenSslPtr<OSSL_PARAM>;
using Kdf = OpenSslPtr<EVP_KDF>;
using KdfContext = OpenSslPtr<EVP_KDF_CTX>;
using Bio = OpenSslPtr<BIO>;
using Certificate = OpenSslPtr<X509>;

// Size of one P-256 coordinate, so an uncompressed point is 1 + 2 * 32 = 65 bytes.
constexpr std::size_t COORDINATE_SIZE = 32;
constexpr std::size_t AES_BLOCK = 16;

void require(bool condition, const char* what)
{
    if (!condition) {
        throw std::runtime_error(std::string("software authenticator crypto: ") + what);
    }
}

Bytes cipher(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& input)
{
    // Padding is turned off below, so the input must already be whole 16-byte blocks, with a
    // 32-byte key.
    require(key.size() == 32 && iv.size() == AES_BLOCK && input.size() % AES_BLOCK == 0, "AES-256-CBC arguments");
    CipherContext context(EVP_CIPHER_CTX_new());
    require(context != nullptr &&
                EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) ==
                    1 &&
                EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1,
            "AES-256-CBC setup");
    // One spare block leaves room for whatever the final step writes. With padding off, the output
    // shrinks back to the input size: 64 bytes in gives 64 bytes out.
    Bytes output(input.size() + AES_BLOCK);
    int written = 0;
    int finalWritten = 0;
    require(EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) ==
                    1 &&
                EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) == 1,
            "AES-256-CBC");
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

}  // namespace

EcKey EcKey::generate()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    require(key != nullptr, "P-256 key generation");
    return EcKey(key);
}

EcKey EcKey::fromCoordinates(const Bytes& x, const Bytes& y)
{
    require(x.size() == COORDINATE_SIZE && y.size() == COORDINATE_SIZE, "P-256 coordinates");
    // 0x04 followed by x and y is the uncompressed SEC1 point encoding given to
    // OSSL_PKEY_PARAM_PUB_KEY.
    Bytes point{0x04};
    point.insert(point.end(), x.begin(), x.end());
    point.insert(point.end(), y.begin(), y.end());
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    require(builder != nullptr &&
                OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) == 1 &&
                OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) ==
                    1,
            "P-256 public key parameters");
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    const PkeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    require(params != nullptr && context != nullptr && EVP_PKEY_fromdata_init(context.get()) == 1 &&
                EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) == 1,
            "P-256 public key");
    // result owns the key before the curve check, so the key is freed if that check throws.
    EcKey result(key);
    const PkeyContext check(EVP_PKEY_CTX_new(result.get(), nullptr));
    // The public check rejects coordinates that are not a point on the curve.
    require(check != nullptr && EVP_PKEY_public_check(check.get()) == 1, "P-256 point on the curve");
    return result;
}

Bytes EcKey::uncompressedPoint() const
{
    Bytes point(1 + 2 * COORDINATE_SIZE);
    std::size_t length = 0;
    // Only a 65-byte result starting with 0x04 is accepted, so x and y can be cut at fixed
    // offsets: x is bytes 1 to 32 and y is bytes 33 to 64.
    require(EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(),
                                            &length) == 1 &&
                length == point.size() && point[0] == 0x04,
            "P-256 public point");
    return point;
}

Bytes EcKey::x() const
{
    const Bytes point = uncompressedPoint();
    return Bytes(point.begin() + 1, point.begin() + 1 + COORDINATE_SIZE);
}

Bytes EcKey::y() const
{
    const Bytes point = uncompressedPoint();
    return Bytes(point.begin() + 1 + COORDINATE_SIZE, point.end());
}

std::string EcKey::publicKeyPem() const
{
    const Bio bio(BIO_new(BIO_s_mem()));
    require(bio != nullptr && PEM_write_bio_PUBKEY(bio.get(), m_key.get()) == 1, "PEM public key");
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, so the text is copied into the string before the
    // BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

Bytes EcKey::sign(const Bytes& message) const
{
    DigestContext context(EVP_MD_CTX_new());
    std::size_t length = 0;
    // The first EVP_DigestSign, with a null buffer, only reports the largest signature size. The
    // DER signature actually written can be shorter, hence the resize.
    require(context != nullptr && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) == 1 &&
                EVP_DigestSign(context.get(), nullptr, &length, message.data(), message.size()) == 1,
            "ECDSA setup");
    Bytes signature(length);
    require(EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) == 1, "ECDSA");
    signature.resize(length);
    return signature;
}

Bytes EcKey::agree(const EcKey& peer) const
{
    const PkeyContext context(EVP_PKEY_CTX_new(m_key.get(), nullptr));
    std::size_t length = 0;
    require(context != nullptr && EVP_PKEY_derive_init(context.get()) == 1 &&
                EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1 &&
                EVP_PKEY_derive(context.get(), nullptr, &length) == 1,
            "ECDH setup");
    Bytes shared(length);
    require(EVP_PKEY_derive(context.get(), shared.data(), &length) == 1 && length == COORDINATE_SIZE, "ECDH");
    return shared;
}

Bytes randomBytes(std::size_t count)
{
    Bytes bytes(count);
    // count is passed as int, so it must fit in an int.
    require(RAND_bytes(bytes.data(), static_cast<int>(count)) == 1, "random bytes");
    return bytes;
}

Bytes sha256(const Bytes& data)
{
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), hash.data());
    return hash;
}

Bytes hmacSha256(const Bytes& key, const Bytes& message)
{
    Bytes mac(SHA256_DIGEST_LENGTH);
    unsigned int length = 0;
    require(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), mac.data(),
                 &length) != nullptr,
            "HMAC-SHA-256");
    return mac;
}

Bytes hkdfSha256(const Bytes& salt, const Bytes& secret, const std::string& info, std::size_t length)
{
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const KdfContext context(kdf != nullptr ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    require(context != nullptr, "HKDF");
    // The OSSL_PARAM constructors take non-const pointers, so salt, secret, info and the digest
    // name are passed as local copies that live until the derive call.
    Bytes saltCopy = salt;
    Bytes secretCopy = secret;
    std::string infoCopy = info;
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltCopy.data(), saltCopy.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secretCopy.data(), secretCopy.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoCopy.data(), infoCopy.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes output(length);
    // The parameters are applied by the derive call itself, and the output is exactly length
    // bytes.
    require(EVP_KDF_derive(context.get(), output.data(), output.size(), params) == 1, "HKDF-SHA-256");
    return output;
}

Bytes aes256CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain)
{
    return cipher(true, key, iv, plain);
}

Bytes aes256CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipherText)
{
    return cipher(false, key, iv, cipherText);
}

Bytes selfSignedCertificate(const EcKey& key, const std::string& commonName)
{
    const Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Version value 2 means X.509 v3. The certificate has serial 1, is valid from now for 365
    // days, and has the same subject and issuer name. Signing it with its own key then makes it
    // self-signed.
    require(
        X509_set_version(certificate.get(), 2) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365L * 24 * 3600) != nullptr &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1 &&
            X509_set_issuer_name(certificate.get(), name) == 1 && X509_set_pubkey(certificate.get(), key.get()) == 1 &&
            X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0,
        "self-signed certificate");
    // i2d_X509 is called twice: first with a null output to learn the DER length, then with a
    // cursor into a buffer of that size, which it advances past what it writes.
    const int length = i2d_X509(certificate.get(), nullptr);
    require(length > 0, "certificate encoding");
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* cursor = der.data();
    i2d_X509(certificate.get(), &cursor);
    return der;
}

Bytes concat(const Bytes& first, const Bytes& second)
{
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

}  // namespace vantorel::testing::crypto
