#include "BoundedCall.h"
#include "FaultInjectingFunctionList.h"
#include "HostileFiles.h"
#include "InputFileLimits.h"
#include "MpiAttribute.h"
#include "RecordingLogTarget.h"
#include "TestPki.h"
#include "TokenKeyChecks.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <unistd.h>

#include <cstddef>
#include <ostream>
#include <tuple>

namespace {

using vantorel::testing::FaultInjectingFunctionList;
using vantorel::testing::OpenSslPtr;

// The public key of a token's public key object, rebuilt with OpenSSL as PEM.
std::string rsaPublicKeyPem(const Bytes& modulus, const Bytes& exponent)
{
    const OpenSslPtr<BIGNUM> n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
    const OpenSslPtr<BIGNUM> e(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
    const OpenSslPtr<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
    OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
    OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
    const OpenSslPtr<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
    const OpenSslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return std::string();
    }
    const OpenSslPtr<EVP_PKEY> owner(key);
    return publicKeyPem(key);
}

class PrivateKeyImportTest : public SlotOperationTest {
protected:
    CK_RV importText(const std::string& pem, const std::string& password = std::string())
    {
        return crypto.rvImportPrivateKeyPEM(err, password, token.pin(), token.slot(), "imported", id, pem.c_str());
    }

    std::string path(const std::string& name) { return token.token().dir() + "/" + name; }

    // Opens a session of the test's own (the library stays initialised until the test ends).
    void openSession()
    {
        token.start();
        token.openSession(crypto, session);
    }

    std::vector<CK_OBJECT_HANDLE> objects(CK_OBJECT_CLASS objectClass)
    {
        return token.find(session.hSession, objectClass, "imported");
    }

    Bytes attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type)
    {
        return attributeBytes(session.hSession, object, type);
    }

    const std::string id = "key-1";
    const OpenSslPtr<EVP_PKEY> key = makeRsaKey();
    ManagedSession session{0, true};
    SessionGuard closeSession{session};
};

struct KeyForm {
    const char* name;
    bool encrypted;
    bool pkcs8;
    bool fromFile;
};

void PrintTo(const KeyForm& form, std::ostream* out)
{
    *out << form.name;
}

class PrivateKeyFormTest : public PrivateKeyImportTest, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(PrivateKeyFormTest, TheKeyBecomesAPairThatSignsAndCarriesThePublicKey)
{
    const KeyForm& form = GetParam();
    const std::string password = form.encrypted ? "key password" : "";
    const std::string pem = form.pkcs8 ? pkcs8PrivateKeyPem(key.get()) : traditionalPrivateKeyPem(key.get(), password);
    if (form.fromFile) {
        writeTextFile(path("key.pem"), pem);
        ASSERT_EQ(crypto.rvImportPrivateKey(err, password, token.pin(), token.slot(), "imported", id, path("key.pem")),
                  static_cast<CK_RV>(CKR_OK))
            << err;
        EXPECT_EQ(log.records(), (Records{{30, "Importing private key from " + path("key.pem") + " to id key-1"}}));
    } else {
        ASSERT_EQ(importText(pem, password), static_cast<CK_RV>(CKR_OK)) << err;
        EXPECT_TRUE(log.records().empty());
    }

    openSession();
    const std::vector<CK_OBJECT_HANDLE> privateKeys = objects(CKO_PRIVATE_KEY);
    const std::vector<CK_OBJECT_HANDLE> publicKeys = objects(CKO_PUBLIC_KEY);
    ASSERT_EQ(privateKeys.size(), 1u);
    ASSERT_EQ(publicKeys.size(), 1u);

    // The public numbers give back the original public key, byte for byte.
    EXPECT_EQ(rsaPublicKeyPem(attribute(publicKeys[0], CKA_MODULUS), attribute(publicKeys[0], CKA_PUBLIC_EXPONENT)),
              publicKeyPem(key.get()));
    EXPECT_EQ(attribute(publicKeys[0], CKA_ID), Bytes(id.begin(), id.end()));
    EXPECT_EQ(attribute(publicKeys[0], CKA_PRIVATE), Bytes{CK_FALSE});
    EXPECT_EQ(attribute(privateKeys[0], CKA_ID), Bytes(id.begin(), id.end()));
    EXPECT_EQ(attribute(privateKeys[0], CKA_SENSITIVE), Bytes{CK_TRUE});
    EXPECT_EQ(attribute(privateKeys[0], CKA_EXTRACTABLE), Bytes{CK_FALSE});
    EXPECT_EQ(attribute(privateKeys[0], CKA_PRIVATE), Bytes{CK_TRUE});

    // The private numbers, the CRT ones included, sign as the original key does.
    EXPECT_TRUE(tokenSignatureVerifies(session.hSession, privateKeys[0], publicKeyPem(key.get())));
}

INSTANTIATE_TEST_SUITE_P(Forms, PrivateKeyFormTest,
                         ::testing::Values(KeyForm{"PlainFile", false, false, true},
                                           KeyForm{"EncryptedFile", true, false, true},
                                           KeyForm{"EncryptedText", true, false, false},
                                           KeyForm{"Pkcs8Text", false, true, false}),
                         [](const ::testing::TestParamInfo<KeyForm>& test) { return std::string(test.param.name); });

TEST_F(PrivateKeyImportTest, AWrongOrMissingPasswordIsReportedBeforeTheTokenIsTouched)
{
    const std::string pem = traditionalPrivateKeyPem(key.get(), "right");
    for (const std::string password : {"wrong", ""}) {
        FaultInjectingFunctionList calls;
        err.clear();
        EXPECT_EQ(importText(pem, password), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
        EXPECT_EQ(err, "Failed to read key from file.");
        EXPECT_EQ(calls.calls("C_Initialize"), 0u);
    }
    std::string mismatch;
    std::string required;
    errorToStr(MBEDTLS_ERR_PK_PASSWORD_MISMATCH, mismatch);
    errorToStr(MBEDTLS_ERR_PK_PASSWORD_REQUIRED, required);
    EXPECT_EQ(log.records(), (Records{{40, mismatch}, {40, required}}));
}

// A key file of a given size: the PEM key, then blank lines, which the key's parser passes over.
std::string paddedKeyFile(const std::string& pem, std::size_t size)
{
    return pem + std::string(size - pem.size(), '\n');
}

struct KeyFileSize {
    const char* name;
    std::size_t size;
    CK_RV expected;
};

void PrintTo(const KeyFileSize& fileSize, std::ostream* out)
{
    *out << fileSize.name << " (" << fileSize.size << " bytes)";
}

class KeyFileSizeTest : public PrivateKeyImportTest, public ::testing::WithParamInterface<KeyFileSize> {};

TEST_P(KeyFileSizeTest, AKeyFileFarLargerThanAnyKeyIsRefusedUnread)
{
    const KeyFileSize& file = GetParam();
    writeTextFile(path("key.pem"), paddedKeyFile(pkcs8PrivateKeyPem(key.get()), file.size));
    FaultInjectingFunctionList calls;
    EXPECT_EQ(crypto.rvImportPrivateKey(err, "", token.pin(), token.slot(), "imported", id, path("key.pem")),
              file.expected)
        << err;
    if (file.expected != CKR_OK) {
        EXPECT_EQ(err, "Failed to read key from file.");
        EXPECT_EQ(calls.calls("C_Initialize"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, KeyFileSizeTest,
    ::testing::Values(KeyFileSize{"TwoMebibytes", 2 * MAX_KEY_FILE_SIZE, CKR_FUNCTION_FAILED},
                      KeyFileSize{"OneByteOverTheLimit", MAX_KEY_FILE_SIZE + 1, CKR_FUNCTION_FAILED},
                      KeyFileSize{"AtTheLimit", MAX_KEY_FILE_SIZE, CKR_OK}),
    [](const ::testing::TestParamInfo<KeyFileSize>& test) { return std::string(test.param.name); });

class HostileKeyFileTest : public PrivateKeyImportTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileKeyFileTest, AKeyFileThatIsNoRegularFileOfSaneSizeIsRefusedAtOnce)
{
    const std::string keyPath = makeHostileFile(GetParam(), token.token().dir(), "key.pem", MAX_KEY_FILE_SIZE);
    FaultInjectingFunctionList calls;
    const auto result = resultWithin(
        [&] { return crypto.rvImportPrivateKey(err, "", token.pin(), token.slot(), "imported", id, keyPath); });
    ASSERT_TRUE(result.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
    EXPECT_EQ(*result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read key from file.");
    EXPECT_EQ(log.records(),
              (Records{{30, "Importing private key from " + keyPath + " to id key-1"},
                       {40, "Cannot read key file " + keyPath + ": " + refusalOf(GetParam(), MAX_KEY_FILE_SIZE)}}));
    EXPECT_EQ(calls.calls("C_Initialize"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileKeyFileTest, ::testing::ValuesIn(HOSTILE_FILES),
                         [](const ::testing::TestParamInfo<HostileFile>& test) { return nameOf(test.param); });

TEST_F(PrivateKeyImportTest, AKeyThroughAPipeIsRefusedThoughWhole)
{
    const std::string pem = pkcs8PrivateKeyPem(key.get());
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    // The key fits the pipe's buffer: it is all there, and the writing end is closed.
    ASSERT_EQ(write(ends[1], pem.data(), pem.size()), static_cast<ssize_t>(pem.size()));
    close(ends[1]);
    const std::string pipePath = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(crypto.rvImportPrivateKey(err, "", token.pin(), token.slot(), "imported", id, pipePath),
              static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    close(ends[0]);
    EXPECT_EQ(err, "Failed to read key from file.");
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[1],
              (RecordingLogTarget::Record{40, "Cannot read key file " + pipePath + ": not a regular file"}));
}

// The key with one Base64 character of its body changed. Character 60 lies in the modulus of a
// 2048-bit key in each form below (in an encrypted key, in the cipher block that decrypts to
// part of the modulus): the key still parses, with a modulus that is not p * q.
std::string withChangedCharacter(const std::string& pem)
{
    // The body starts after the header lines: after the blank line of an encrypted key.
    const std::size_t blankLine = pem.find("\n\n");
    const std::size_t body = blankLine != std::string::npos ? blankLine + 2 : pem.find('\n') + 1;
    std::string changed = pem;
    char& character = changed[body + 60];
    character = character == 'A' ? 'B' : 'A';
    return changed;
}

struct MismatchedKey {
    const char* name;
    bool encrypted;
    bool pkcs8;
};

void PrintTo(const MismatchedKey& key, std::ostream* out)
{
    *out << key.name;
}

class MismatchedKeyTest : public PrivateKeyImportTest, public ::testing::WithParamInterface<MismatchedKey> {};

TEST_P(MismatchedKeyTest, AKeyWhoseNumbersDoNotBelongTogetherIsRefusedBeforeTheTokenIsTouched)
{
    const MismatchedKey& form = GetParam();
    const std::string password = form.encrypted ? "key password" : "";
    const std::string pem = form.pkcs8 ? pkcs8PrivateKeyPem(key.get()) : traditionalPrivateKeyPem(key.get(), password);
    FaultInjectingFunctionList calls;
    EXPECT_EQ(importText(withChangedCharacter(pem), password), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read key from file.");
    std::string checkFailed;
    errorToStr(MBEDTLS_ERR_RSA_KEY_CHECK_FAILED, checkFailed);
    EXPECT_EQ(log.records(), (Records{{40, checkFailed}}));
    EXPECT_EQ(calls.calls("C_Initialize"), 0u);
    EXPECT_EQ(calls.calls("C_CreateObject"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, MismatchedKeyTest,
                         ::testing::Values(MismatchedKey{"Plain", false, false},
                                           MismatchedKey{"EncryptedWithAes", true, false},
                                           MismatchedKey{"Pkcs8", false, true}),
                         [](const ::testing::TestParamInfo<MismatchedKey>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(PrivateKeyImportTest, AFileThatCannotBeOpenedIsReported)
{
    EXPECT_EQ(crypto.rvImportPrivateKey(err, "", token.pin(), token.slot(), "imported", std::string("\x01k", 2),
                                        path("missing.pem")),
              static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read key from file.");
    // A non-printable id is logged in hexadecimal.
    EXPECT_EQ(log.records(),
              (Records{{30, "Importing private key from " + path("missing.pem") + " to id 016b"},
                       {40, "Cannot read key file " + path("missing.pem") + ": No such file or directory"}}));
}

TEST_F(PrivateKeyImportTest, AKeyThatAsksForEndlessKeyDerivationIsRefusedBeforeItStarts)
{
    const std::string password = "key password";
    std::string textRefused;
    errorToStr(MBEDTLS_ERR_PK_KEY_INVALID_FORMAT, textRefused);
    for (const Pkcs8Encryption encryption : {Pkcs8Encryption::Pbes2, Pkcs8Encryption::Pkcs12Pbe}) {
        const std::string pem =
            pemOf(withIterationCount(encryptedPkcs8Der(key.get(), password, encryption), 0x7FFFFFFF),
                  "ENCRYPTED PRIVATE KEY");
        writeTextFile(path("endless.pem"), pem);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(encryption == Pkcs8Encryption::Pbes2 ? "PBES2" : "PKCS#12 PBE") +
                         (fromFile ? " file" : " text"));
            // Before the check, each of these ran for some 25 minutes; the call owns what it uses.
            const auto attempt = resultWithin([fromFile, password, pem, keyPath = path("endless.pem"),
                                               pin = token.pin(), slot = token.slot()] {
                RecordingLogTarget ownLog;
                CCryptoUtils own(&ownLog);
                std::string ownErr;
                const CK_RV result =
                    fromFile ? own.rvImportPrivateKey(ownErr, password, pin, slot, "imported", "key-1", keyPath)
                             : own.rvImportPrivateKeyPEM(ownErr, password, pin, slot, "imported", "key-1", pem.c_str());
                return std::make_tuple(result, ownErr, ownLog.records());
            });
            ASSERT_TRUE(attempt.has_value()) << "still deriving the key after " << CALL_LIMIT.count() << " s";
            const auto& [result, ownErr, records] = *attempt;
            EXPECT_EQ(result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
            EXPECT_EQ(ownErr, "Failed to read key from file.");
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.back(), (RecordingLogTarget::Record{40, textRefused}));
        }
    }
    openSession();
    EXPECT_TRUE(objects(CKO_PRIVATE_KEY).empty());
}

TEST_F(PrivateKeyImportTest, AKeyOtherThanRsaIsRefusedBeforeAnyTokenCall)
{
    const OpenSslPtr<EVP_PKEY> ecKey = makeEcKey();
    FaultInjectingFunctionList calls;
    EXPECT_EQ(importText(pkcs8PrivateKeyPem(ecKey.get())), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Only RSA private keys can be imported.");
    EXPECT_EQ(calls.calls("C_Initialize"), 0u);
    EXPECT_EQ(calls.calls("C_CreateObject"), 0u);
}

TEST_F(PrivateKeyImportTest, WhenThePublicKeyIsRefusedThePrivateKeyIsRemovedAgain)
{
    {
        FaultInjectingFunctionList faults;
        faults.failCall("C_CreateObject", CKR_TEMPLATE_INCONSISTENT, 2);
        EXPECT_EQ(importText(pkcs8PrivateKeyPem(key.get())), static_cast<CK_RV>(CKR_TEMPLATE_INCONSISTENT));
        EXPECT_EQ(faults.calls("C_DestroyObject"), 1u);
        EXPECT_EQ(faults.calls("C_Finalize"), 1u);
    }
    EXPECT_EQ(err, "Failed to create public key.");
    EXPECT_EQ(log.records(), (Records{{40, "C_CreateObject failed d1"}}));
    openSession();
    EXPECT_TRUE(objects(CKO_PRIVATE_KEY).empty());
    EXPECT_TRUE(objects(CKO_PUBLIC_KEY).empty());
}

TEST_F(PrivateKeyImportTest, ARefusedPrivateKeyIsReported)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_CreateObject", CKR_TEMPLATE_INCONSISTENT, 1);
    EXPECT_EQ(importText(pkcs8PrivateKeyPem(key.get())), static_cast<CK_RV>(CKR_TEMPLATE_INCONSISTENT));
    EXPECT_EQ(err, "Failed to create private key.");
    EXPECT_EQ(log.records(), (Records{{40, "C_CreateObject failed d1"}}));
    EXPECT_EQ(faults.calls("C_CreateObject"), 1u);
}

TEST_F(PrivateKeyImportTest, AFailedInitializeEndsTheImportWithoutFinalize)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_Initialize", CKR_GENERAL_ERROR);
    EXPECT_EQ(importText(pkcs8PrivateKeyPem(key.get())), static_cast<CK_RV>(CKR_GENERAL_ERROR));
    EXPECT_EQ(err, "Failed to initialize library.");
    EXPECT_EQ(log.records(), (Records{{40, "Initialize failed 5"}}));
    EXPECT_EQ(faults.calls("C_Finalize"), 0u);
}

TEST_F(PrivateKeyImportTest, AWrongPinGivesTheLoginText)
{
    EXPECT_EQ(crypto.rvImportPrivateKeyPEM(err, "", "000000", token.slot(), "imported", id,
                                           pkcs8PrivateKeyPem(key.get()).c_str()),
              static_cast<CK_RV>(CKR_PIN_INCORRECT));
    EXPECT_EQ(err, "Vokt Login failed.");
}

TEST(MpiAttribute, NumbersBecomeMinimalBigEndianBytes)
{
    struct Case {
        Bytes input;
        Bytes expected;
    };
    for (const Case& number : {Case{{0x01, 0x02}, {0x01, 0x02}}, Case{{0x00, 0x00, 0x80}, {0x80}},
                               Case{{0xFF, 0x00, 0x01}, {0xFF, 0x00, 0x01}}, Case{{0x00}, {}}}) {
        mbedtls_mpi mpi;
        mbedtls_mpi_init(&mpi);
        ASSERT_EQ(mbedtls_mpi_read_binary(&mpi, number.input.data(), number.input.size()), 0);
        CK_ATTRIBUTE attribute{};
        ASSERT_TRUE(bMPIToAttribAlloc(attribute, &mpi, CKA_MODULUS));
        mbedtls_mpi_free(&mpi);
        EXPECT_EQ(attribute.type, static_cast<CK_ATTRIBUTE_TYPE>(CKA_MODULUS));
        ASSERT_NE(attribute.pValue, nullptr);
        const auto* value = static_cast<const unsigned char*>(attribute.pValue);
        EXPECT_EQ(Bytes(value, value + attribute.ulValueLen), number.expected);
        vFreeAttribValue(attribute);
        EXPECT_EQ(attribute.pValue, nullptr);
        EXPECT_EQ(attribute.ulValueLen, 0u);
    }
}

}  // namespace
