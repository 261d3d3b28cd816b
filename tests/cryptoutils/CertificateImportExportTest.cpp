/*
 * Tests CCryptoUtils' certificate import and export on a test token. A certificate given as PEM or
 * DER, as text or as a file, is stored as a public token object under the caller's ID and label,
 * and is exported back as PEM. Other tests fix which certificate is stored when several blocks or
 * a chain are given, how export treats the library and session it finds or opens, the error text,
 * return value and log records of each failing step, and the refusal of unusable files. Calls that
 * may hang or exhaust memory run under resultWithin or in an EXPECT_EXIT child with a data limit.
 */
#include "BoundedCall.h"
#include "FaultInjectingFunctionList.h"
#include "HostileFiles.h"
#include "InputFileLimits.h"
#include "RecordingLogTarget.h"
#include "TestPki.h"
#include "TokenKeyChecks.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <mbedtls/base64.h>
#include <mbedtls/pem.h>
#include <mbedtls/x509.h>
#include <openssl/x509.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

namespace {

using vantorel::testing::FaultInjectingFunctionList;
using vantorel::testing::OpenSslPtr;

// Each call makes a new EC key, so two calls give different certificates even with the same name
// and serial; the issuer certificate argument is null.
OpenSslPtr<X509> makeCertificate(const std::string& commonName, long serial = 7)
{
    const OpenSslPtr<EVP_PKEY> key = makeEcKey();
    return issueCertificate({commonNameOnly(commonName), serial, false}, key.get(), nullptr, key.get());
}

class CertificateTest : public SlotOperationTest {
protected:
    // The ID is passed as pointer and length of a local copy, so the caller's Bytes is never
    // handed to the call; the label defaults to certificate, which later token.find calls look up.
    CK_RV importCertificate(const Bytes& id, const std::string& source, bool sourceIsFile,
                            const std::string& label = "certificate")
    {
        Bytes idCopy = id;
        return crypto.rvImportCert(err, token.slot(), label, idCopy.data(), idCopy.size(), source, sourceIsFile);
    }

    // Logs in with the token's PIN on its slot, unlike the session overload some tests below call
    // directly.
    CK_RV exportCertificate(const Bytes& id, std::string& pem)
    {
        Bytes idCopy = id;
        return crypto.rvExportCert(err, token.slot(), token.pin(), idCopy.data(), idCopy.size(), pem);
    }

    std::string path(const std::string& name) { return token.token().dir() + "/" + name; }

    const OpenSslPtr<X509> certificate = makeCertificate("Round Trip");
};

struct CertificateSource {
    const char* name;
    bool der;
    bool fromFile;
};

void PrintTo(const CertificateSource& source, std::ostream* out)
{
    *out << source.name;
}

class CertificateRoundTripTest : public CertificateTest, public ::testing::WithParamInterface<CertificateSource> {};

// In the file cases the content is written to a file and the path is passed with sourceIsFile
// true; in every form, export must give back the same PEM.
TEST_P(CertificateRoundTripTest, AnImportedCertificateExportsAsTheSamePem)
{
    const CertificateSource& form = GetParam();
    const std::string content = form.der ? certificateDer(certificate.get()) : certificatePem(certificate.get());
    std::string source = content;
    if (form.fromFile) {
        source = path("certificate");
        writeTextFile(source, content);
    }
    ASSERT_EQ(importCertificate(bytesOf("cert-1"), source, form.fromFile), static_cast<CK_RV>(CKR_OK)) << err;

    std::string pem;
    ASSERT_EQ(exportCertificate(bytesOf("cert-1"), pem), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(pem, certificatePem(certificate.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CertificateRoundTripTest,
    ::testing::Values(CertificateSource{"PemFile", false, true}, CertificateSource{"DerFile", true, true},
                      CertificateSource{"PemText", false, false}, CertificateSource{"DerText", true, false}),
    [](const ::testing::TestParamInfo<CertificateSource>& test) { return std::string(test.param.name); });

// Reads the stored object's attributes directly: the subject is the DER of the certificate's
// subject name, the value is the DER certificate, the ID is kept as given including its zero byte,
// and the object is public and on the token.
TEST_F(CertificateTest, TheCertificateBecomesAPublicTokenObjectWithItsSubjectAndValue)
{
    const Bytes id = {0x00, 0xAB};
    ASSERT_EQ(importCertificate(id, certificatePem(certificate.get()), false, "my label"), static_cast<CK_RV>(CKR_OK));

    // A session of the test's own is opened only now, after the import, to read the object back.
    token.start();
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);
    const std::vector<CK_OBJECT_HANDLE> objects = token.find(session.hSession, CKO_CERTIFICATE, "my label");
    ASSERT_EQ(objects.size(), 1u);
    const auto attribute = [&](CK_ATTRIBUTE_TYPE type) { return attributeBytes(session.hSession, objects[0], type); };
    unsigned char* subject = nullptr;
    const int subjectLength = i2d_X509_NAME(X509_get_subject_name(certificate.get()), &subject);
    const OpenSslPtr<unsigned char> subjectOwner(subject);
    EXPECT_EQ(attribute(CKA_SUBJECT), Bytes(subject, subject + subjectLength));
    EXPECT_EQ(attribute(CKA_VALUE), bytesOf(certificateDer(certificate.get())));
    EXPECT_EQ(attribute(CKA_ID), id);
    EXPECT_EQ(attribute(CKA_PRIVATE), Bytes{CK_FALSE});
    EXPECT_EQ(attribute(CKA_TOKEN), Bytes{CK_TRUE});
    // CKA_CERTIFICATE_TYPE is compared as the raw bytes of a CK_CERTIFICATE_TYPE in host byte
    // order.
    const CK_CERTIFICATE_TYPE x509 = CKC_X_509;
    const auto* x509Bytes = reinterpret_cast<const unsigned char*>(&x509);
    EXPECT_EQ(attribute(CKA_CERTIFICATE_TYPE), Bytes(x509Bytes, x509Bytes + sizeof x509));
}

// Of a PEM chain only the first certificate is stored, and exactly one certificate object exists
// afterwards.
TEST_F(CertificateTest, OfAChainOnlyTheFirstCertificateIsStored)
{
    const OpenSslPtr<X509> second = makeCertificate("Second");
    ASSERT_EQ(
        importCertificate(bytesOf("chain"), certificatePem(certificate.get()) + certificatePem(second.get()), false),
        static_cast<CK_RV>(CKR_OK));
    std::string pem;
    ASSERT_EQ(exportCertificate(bytesOf("chain"), pem), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(pem, certificatePem(certificate.get()));

    token.start();
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);
    EXPECT_EQ(token.find(session.hSession, CKO_CERTIFICATE, "certificate").size(), 1u);
}

// A missing certificate returns CKR_OBJECT_HANDLE_INVALID without writing err or pem, and logs
// only that the export began and found nothing.
TEST_F(CertificateTest, AnIdWithoutCertificateGives0x82AndLeavesTheOutputsAlone)
{
    err = "untouched";
    std::string pem = "untouched";
    EXPECT_EQ(exportCertificate(bytesOf("none"), pem), static_cast<CK_RV>(CKR_OBJECT_HANDLE_INVALID));
    EXPECT_EQ(err, "untouched");
    EXPECT_EQ(pem, "untouched");
    EXPECT_EQ(log.records(), (Records{{30, "Exporting certificate"}, {30, "Certificate not found"}}));
}

// Two objects share one ID. The test asks the token which handle it reports first and expects that
// one exported, instead of relying on import order.
TEST_F(CertificateTest, OfSeveralCertificatesWithTheIdTheFirstTheTokenReportsIsExported)
{
    const OpenSslPtr<X509> second = makeCertificate("Second");
    ASSERT_EQ(importCertificate(bytesOf("same"), certificatePem(certificate.get()), false, "one"),
              static_cast<CK_RV>(CKR_OK));
    ASSERT_EQ(importCertificate(bytesOf("same"), certificatePem(second.get()), false, "two"),
              static_cast<CK_RV>(CKR_OK));

    token.start();
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);
    Bytes id = bytesOf("same");
    CK_OBJECT_HANDLE handles[4] = {};
    unsigned long count = 4;
    // count goes in as the capacity of handles and comes back as the number found, two here.
    ASSERT_EQ(crypto.rvFindByIDAndClass(session, CKO_CERTIFICATE, handles, &count, id.data(), id.size()),
              static_cast<CK_RV>(CKR_OK));
    ASSERT_EQ(count, 2u);
    Bytes firstValue;
    ASSERT_EQ(crypto.rvLoadObjectAttribValue(err, session.hSession, handles[0], CKA_VALUE, firstValue),
              static_cast<CK_RV>(CKR_OK));

    std::string pem;
    ASSERT_EQ(crypto.rvExportCert(err, session, id.data(), id.size(), pem), static_cast<CK_RV>(CKR_OK));
    const bool firstIsOne = certificateDer(certificate.get()) == std::string(firstValue.begin(), firstValue.end());
    EXPECT_EQ(pem, certificatePem(firstIsOne ? certificate.get() : second.get()));
}

// Creates a session object (CKA_TOKEN false) of class certificate with the searched ID but a value
// that is no certificate. Export finds it by ID and must fail with CKR_FUNCTION_FAILED, leaving
// pem unchanged.
TEST_F(CertificateTest, AValueThatIsNoCertificateIsNotExported)
{
    token.start();
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    token.openSession(crypto, session);
    CK_OBJECT_CLASS objectClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE type = CKC_X_509;
    CK_BBOOL no = CK_FALSE;
    Bytes id = bytesOf("junk");
    Bytes value = {0x30, 0x03, 0x02, 0x01, 0x01};
    Bytes subject = {0x30, 0x00};
    CK_ATTRIBUTE attributes[] = {{CKA_CLASS, &objectClass, sizeof objectClass},
                                 {CKA_SUBJECT, subject.data(), subject.size()},
                                 {CKA_CERTIFICATE_TYPE, &type, sizeof type},
                                 {CKA_TOKEN, &no, sizeof no},
                                 {CKA_ID, id.data(), id.size()},
                                 {CKA_VALUE, value.data(), value.size()}};
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    ASSERT_EQ(g_ptr->C_CreateObject(session.hSession, attributes, 6, &object), static_cast<CK_RV>(CKR_OK));

    std::string pem = "untouched";
    EXPECT_EQ(crypto.rvExportCert(err, session, id.data(), id.size(), pem), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(pem, "untouched");
}

// With the caller's library and session already in place, export must not call C_Finalize, and the
// caller's session stays a read-write user session.
TEST_F(CertificateTest, ExportingBesideACallersSessionLeavesThatSessionWorking)
{
    ASSERT_EQ(importCertificate(bytesOf("cert-1"), certificatePem(certificate.get()), false),
              static_cast<CK_RV>(CKR_OK));
    token.start();
    ManagedSession callers{0, true};
    SessionGuard closeCallers(callers);
    token.openSession(crypto, callers);
    FaultInjectingFunctionList calls;

    std::string pem;
    ASSERT_EQ(exportCertificate(bytesOf("cert-1"), pem), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(pem, certificatePem(certificate.get()));
    // The library was the caller's: it is not finalised under the caller's session.
    EXPECT_EQ(calls.calls("C_Finalize"), 0u);
    CK_SESSION_INFO info{};
    EXPECT_EQ(g_ptr->C_GetSessionInfo(callers.hSession, &info), static_cast<CK_RV>(CKR_OK));
    EXPECT_EQ(info.state, static_cast<CK_STATE>(CKS_RW_USER_FUNCTIONS));
}

// When export had to initialise the library itself, it closes its one session and finalises once.
TEST_F(CertificateTest, ExportingOnItsOwnFinalisesTheLibraryItInitialised)
{
    ASSERT_EQ(importCertificate(bytesOf("cert-1"), certificatePem(certificate.get()), false),
              static_cast<CK_RV>(CKR_OK));
    FaultInjectingFunctionList calls;
    std::string pem;
    ASSERT_EQ(exportCertificate(bytesOf("cert-1"), pem), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(calls.calls("C_Finalize"), 1u);
    EXPECT_EQ(calls.calls("C_CloseSession"), 1u);
}

// No token library loaded while it lives.
class NoTokenLibrary {
public:
    // Swaps the loaded function list for null and restores it on destruction, so a test cannot
    // leave later tests without a library; copying is deleted so the restore runs once.
    NoTokenLibrary() : m_loaded(std::exchange(g_ptr, nullptr)) {}
    ~NoTokenLibrary() { g_ptr = m_loaded; }
    NoTokenLibrary(const NoTokenLibrary&) = delete;
    NoTokenLibrary& operator=(const NoTokenLibrary&) = delete;

private:
    CK_FUNCTION_LIST* m_loaded;
};

// Without a function list, export fails at opening its session and import at initialising, each
// with CKR_FUNCTION_FAILED and its own text; pem stays as it was.
TEST_F(CertificateTest, WithoutATokenLibraryEachOperationFailsWithItsText)
{
    const NoTokenLibrary unloaded;
    std::string pem = "untouched";
    EXPECT_EQ(exportCertificate(bytesOf("cert-1"), pem), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to open session.");
    EXPECT_EQ(pem, "untouched");

    EXPECT_EQ(importCertificate(bytesOf("cert-1"), certificatePem(certificate.get()), false),
              static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to initialize.");
}

// A wrong PIN returns the token's CKR_PIN_INCORRECT together with the login message.
TEST_F(CertificateTest, TheExportLoginFailureGivesTheLoginText)
{
    std::string pem;
    Bytes id = bytesOf("cert-1");
    EXPECT_EQ(crypto.rvExportCert(err, token.slot(), "000000", id.data(), id.size(), pem),
              static_cast<CK_RV>(CKR_PIN_INCORRECT));
    EXPECT_EQ(err, "Vokt Login failed.");
}

// PEM blocks that hold no certificate: three zero bytes, and no Base64 at all.
const std::string EMPTY_BLOCK = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
const std::string UNDECODABLE_BLOCK = "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n";

// Bytes of the process's data segment (heap and private mappings) now.
rlim_t dataSegmentSize()
{
    // VmData is given in kB, so 2048 gives 2097152 bytes; without that line the result is
    // RLIM_INFINITY.
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmData:") {
            rlim_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes * 1024;
        }
    }
    return RLIM_INFINITY;
}

TEST_F(CertificateTest, ATextOfManyCertificatesIsImportedWithoutParsingAllOfThem)
{
    // The text's first block is no certificate, then one certificate and many of another (some
    // 18 MiB: a file that large is refused unread). Every certificate parsed would take some
    // 2 KiB, about 70 MiB here; the import must do in a child whose data may grow by far less
    // than that, and store the first certificate.
    constexpr int COPIES = 30000;
    constexpr rlim_t DATA_GROWTH = 48 * 1024 * 1024;
    const OpenSslPtr<X509> other = makeCertificate("Other");
    const std::string otherPem = certificatePem(other.get());
    std::string content = EMPTY_BLOCK + certificatePem(certificate.get());
    // Reserving once keeps the 30000 appends from reallocating the text again and again.
    content.reserve(content.size() + COPIES * otherPem.size());
    for (int copy = 0; copy < COPIES; ++copy) {
        content += otherPem;
    }

    // Runs in EXPECT_EXIT's child. The data limit is set from the child's current size, so only
    // growth during the import counts. The child exits 0 only if the import returned CKR_OK, so a
    // run out of memory or a crash fails the test. _exit skips the child's static destructors and
    // test teardown.
    const auto importWithLimitedData = [&] {
        const rlim_t limit = dataSegmentSize() + DATA_GROWTH;
        const rlimit data{limit, limit};
        setrlimit(RLIMIT_DATA, &data);
        _exit(importCertificate(bytesOf("many"), content, false) == CKR_OK ? 0 : 1);
    };
    EXPECT_EXIT(importWithLimitedData(), ::testing::ExitedWithCode(0), "");

    // Back in the parent, the export reads what the child stored on the token, which must be the
    // first real certificate.
    std::string pem;
    ASSERT_EQ(exportCertificate(bytesOf("many"), pem), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(pem, certificatePem(certificate.get()));
}

TEST_F(CertificateTest, OfSeveralCertificateBlocksTheFirstThatParsesIsStored)
{
    // Blocks that hold no certificate are passed over.
    const OpenSslPtr<X509> second = makeCertificate("Second");
    const std::string content =
        EMPTY_BLOCK + UNDECODABLE_BLOCK + certificatePem(certificate.get()) + certificatePem(second.get());
    // The same content, as text and as a file under different IDs, must store the first block that
    // parses in both cases.
    for (const bool fromFile : {false, true}) {
        const Bytes id = bytesOf(fromFile ? "from-file" : "from-text");
        std::string source = content;
        if (fromFile) {
            source = path("blocks.pem");
            writeTextFile(source, content);
        }
        ASSERT_EQ(importCertificate(id, source, fromFile), static_cast<CK_RV>(CKR_OK)) << err;
        std::string pem;
        ASSERT_EQ(exportCertificate(id, pem), static_cast<CK_RV>(CKR_OK)) << err;
        EXPECT_EQ(pem, certificatePem(certificate.get()));
    }
}

// expectedCode is the mbed TLS error whose errorToStr text must be the only log record.
struct UnreadableSource {
    const char* name;
    std::string content;
    int expectedCode;
};

void PrintTo(const UnreadableSource& source, std::ostream* out)
{
    *out << source.name;
}

class UnreadableCertificateTest : public CertificateTest, public ::testing::WithParamInterface<UnreadableSource> {};

// When no block yields a certificate, the first failure is logged, not the last: with the
// undecodable block first its Base64 error is logged, and with the empty block first the format
// error.
TEST_P(UnreadableCertificateTest, NoCertificateGivesTheCodeOfTheFirstFailure)
{
    const UnreadableSource& source = GetParam();
    EXPECT_EQ(importCertificate(bytesOf("cert-1"), source.content, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read PEM file.");
    std::string expected;
    errorToStr(source.expectedCode, expected);
    EXPECT_EQ(log.records(), (Records{{40, expected}}));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UnreadableCertificateTest,
    ::testing::Values(UnreadableSource{"NoBlock", "-----BEGIN CERTIFICATE-----", MBEDTLS_ERR_X509_CERT_UNKNOWN_FORMAT},
                      UnreadableSource{"UndecodableFirst", UNDECODABLE_BLOCK + EMPTY_BLOCK,
                                       MBEDTLS_ERR_PEM_INVALID_DATA + MBEDTLS_ERR_BASE64_INVALID_CHARACTER},
                      UnreadableSource{"NoCertificateFirst", EMPTY_BLOCK + UNDECODABLE_BLOCK,
                                       MBEDTLS_ERR_X509_INVALID_FORMAT}),
    [](const ::testing::TestParamInfo<UnreadableSource>& test) { return std::string(test.param.name); });

// Text with no PEM block logs one record; its parser text is checked only for mentioning X509.
TEST_F(CertificateTest, AnUnreadableCertificateIsReportedWithTheParsersText)
{
    EXPECT_EQ(importCertificate(bytesOf("cert-1"), "no certificate", false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read PEM file.");
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].first, 40);
    EXPECT_NE(log.records()[0].second.find("X509"), std::string::npos) << log.records()[0].second;
}

// The log names the ID as text when it is printable and as lowercase hex otherwise: bytes 00 AB 61
// give 00ab61. A missing file logs the system's error text, then the mbed TLS file I/O error.
TEST_F(CertificateTest, AFileImportLogsTheIdAsTextOrAsHex)
{
    const std::string missing = path("missing.pem");
    EXPECT_EQ(importCertificate(bytesOf("cert-1"), missing, true), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(importCertificate({0x00, 0xAB, 'a'}, missing, true), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read PEM file.");
    std::string fileError;
    errorToStr(MBEDTLS_ERR_PK_FILE_IO_ERROR, fileError);
    const RecordingLogTarget::Record unreadable{40, "Cannot read certificate file " + missing +
                                                        ": No such file or directory"};
    EXPECT_EQ(log.records(), (Records{{30, "Importing certificate from " + missing + " to id cert-1"},
                                      unreadable,
                                      {40, fileError},
                                      {30, "Importing certificate from " + missing + " to id 00ab61"},
                                      unreadable,
                                      {40, fileError}}));
}

class HostileCertificateFileTest : public CertificateTest, public ::testing::WithParamInterface<HostileFile> {};

// Each file of HOSTILE_FILES must be refused before it is read: the import must answer within
// CALL_LIMIT, log the refusal text for that kind of file and make no C_Initialize call.
TEST_P(HostileCertificateFileTest, ACertificateFileThatIsNoRegularFileOfSaneSizeIsRefusedAtOnce)
{
    const std::string file =
        makeHostileFile(GetParam(), token.token().dir(), "certificate.pem", MAX_CERTIFICATE_FILE_SIZE);
    FaultInjectingFunctionList calls;
    const auto result = resultWithin([&] { return importCertificate(bytesOf("cert-1"), file, true); });
    ASSERT_TRUE(result.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
    EXPECT_EQ(*result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to read PEM file.");
    // A directory once said that memory ran out.
    std::string fileError;
    errorToStr(MBEDTLS_ERR_PK_FILE_IO_ERROR, fileError);
    EXPECT_EQ(log.records(), (Records{{30, "Importing certificate from " + file + " to id cert-1"},
                                      {40, "Cannot read certificate file " + file + ": " +
                                               refusalOf(GetParam(), MAX_CERTIFICATE_FILE_SIZE)},
                                      {40, fileError}}));
    EXPECT_EQ(calls.calls("C_Initialize"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileCertificateFileTest, ::testing::ValuesIn(HOSTILE_FILES),
                         [](const ::testing::TestParamInfo<HostileFile>& test) { return nameOf(test.param); });

// finalizeCalls is how many C_Finalize calls the import makes when function fails: none when
// C_Initialize itself failed, one once the library was initialised.
struct ImportFault {
    const char* function;
    const char* err;
    unsigned finalizeCalls;
};

void PrintTo(const ImportFault& fault, std::ostream* out)
{
    *out << fault.function << " fails";
}

class CertificateImportFaultTest : public CertificateTest, public ::testing::WithParamInterface<ImportFault> {};

// The token's failure code is returned unchanged, and err names the step that failed.
TEST_P(CertificateImportFaultTest, ATokenFailureIsReportedWithItsValue)
{
    FaultInjectingFunctionList faults;
    faults.failCall(GetParam().function, CKR_DEVICE_ERROR);
    EXPECT_EQ(importCertificate(bytesOf("cert-1"), certificatePem(certificate.get()), false),
              static_cast<CK_RV>(CKR_DEVICE_ERROR));
    EXPECT_EQ(err, GetParam().err);
    EXPECT_EQ(faults.calls("C_Finalize"), GetParam().finalizeCalls);
}

INSTANTIATE_TEST_SUITE_P(Steps, CertificateImportFaultTest,
                         ::testing::Values(ImportFault{"C_Initialize", "Failed to initialize.", 0},
                                           ImportFault{"C_OpenSession", "Failed to open session.", 1},
                                           ImportFault{"C_CreateObject", "Failed to create object.", 1}),
                         [](const ::testing::TestParamInfo<ImportFault>& test) {
                             return std::string(test.param.function);
                         });

// A failed C_Initialize writes one record with its code, with no 0x prefix.
TEST_F(CertificateTest, AFailedInitializeIsLogged)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_Initialize", CKR_GENERAL_ERROR);
    EXPECT_EQ(importCertificate(bytesOf("cert-1"), certificatePem(certificate.get()), false),
              static_cast<CK_RV>(CKR_GENERAL_ERROR));
    EXPECT_EQ(log.records(), (Records{{40, "Initialize failed 5"}}));
}

}  // namespace
