/*
 * Tests CCryptoUtils::rvCMSVerify against CMS signatures made by the openssl command-line tool.
 * The fixture writes an EC test CA certificate and a data file into a temporary directory, and
 * issues an EC signer with a mixed-type subject and serial 10. Each test signs into signatureFile
 * with signWithOpenSsl, then calls verify, which fills err, signers and the recorded log. The
 * cases cover signature forms, changed or missing data, unreadable and hostile inputs, a signer
 * whose CA only the system store holds, and self-signed signers accepted on request.
 */
#include "BoundedCall.h"
#include "CommandLineTool.h"
#include "HostileFiles.h"
#include "InputFileLimits.h"
#include "RecordingLogTarget.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "TestPki.h"
#include "cryptoutils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <tuple>

namespace {

using vantorel::testing::OpenSslPtr;

using Records = std::vector<RecordingLogTarget::Record>;

const std::string DATA = "Signed data\nline two\n";

// A signer's key and certificate in memory, plus the PEM files that openssl reads through -signer
// and -inkey.
struct SoftwareSigner {
    OpenSslPtr<EVP_PKEY> key;
    OpenSslPtr<X509> certificate;
    std::string certificateFile;
    std::string keyFile;
};

// Signatures made by `openssl cms -sign` with software keys from test CAs.
class CmsVerificationTest : public ::testing::Test {
protected:
    // Members are built before this body in declaration order, so directory exists when path()
    // runs, signatureFile is already set, and crypto already holds &log.
    CmsVerificationTest()
    {
        caKey = makeEcKey();
        caCertificate =
            issueCertificate({commonNameOnly("Vantorel Test CA"), 1, true}, caKey.get(), nullptr, caKey.get());
        caFile = path("ca.pem");
        writeTextFile(caFile, certificatePem(caCertificate.get()));
        // Each subject entry uses a different ASN.1 string type (UTF8, BMP, Printable, IA5), so
        // the summary has to decode each one; serial 10 later shows as "0A".
        signer = makeSigner("signer",
                            {{NID_commonName, "Signer Ten", V_ASN1_UTF8STRING},
                             {NID_organizationName, "Vantorel", V_ASN1_BMPSTRING},
                             {NID_countryName, "DE", V_ASN1_PRINTABLESTRING},
                             {NID_localityName, "Berlin", V_ASN1_UTF8STRING},
                             {NID_rfc822Mailbox, "signer@example.org", V_ASN1_IA5STRING}},
                            10, caCertificate.get(), caKey.get());
        dataFile = path("data.txt");
        writeTextFile(dataFile, DATA);
    }

    std::string path(const std::string& name) const { return (directory.path() / name).string(); }

    // With a null issuer the certificate is signed by its own key and issuerKey is ignored. The
    // key is written as PKCS#8 PEM next to the certificate.
    SoftwareSigner makeSigner(const std::string& name, const std::vector<NameEntry>& subject, long serial, X509* issuer,
                              EVP_PKEY* issuerKey)
    {
        SoftwareSigner made;
        made.key = makeEcKey();
        made.certificate = issueCertificate({subject, serial, false}, made.key.get(), issuer,
                                            issuer != nullptr ? issuerKey : made.key.get());
        made.certificateFile = path(name + ".pem");
        made.keyFile = path(name + "-key.pem");
        writeTextFile(made.certificateFile, certificatePem(made.certificate.get()));
        writeTextFile(made.keyFile, pkcs8PrivateKeyPem(made.key.get()));
        return made;
    }

    // openssl cms -sign over the data file into signatureFile.
    void signWithOpenSsl(const SoftwareSigner& by, const std::vector<std::string>& options)
    {
        std::vector<std::string> command = {"openssl",          "cms",    "-sign",    "-in",  dataFile,     "-signer",
                                            by.certificateFile, "-inkey", by.keyFile, "-out", signatureFile};
        // The extra options come after the fixed ones and choose attached or detached, binary, and
        // DER or the tool's default S/MIME output.
        command.insert(command.end(), options.begin(), options.end());
        const ToolRun run = runTool(command);
        // The tool's combined stdout and stderr is shown when signing fails.
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }

    // An empty data argument means the fixture's dataFile. err, signers and log are shared fixture
    // state that this helper does not reset.
    CK_RV verify(bool binary, bool acceptSelfSigned = false, const std::string& data = std::string())
    {
        return crypto.rvCMSVerify(err, caFile, signatureFile, data.empty() ? dataFile : data, signers, binary,
                                  acceptSelfSigned);
    }

    vantorel::testing::TemporaryDirectory directory{"cms-verify"};
    OpenSslPtr<EVP_PKEY> caKey;
    OpenSslPtr<X509> caCertificate;
    std::string caFile;
    SoftwareSigner signer;
    std::string dataFile;
    std::string signatureFile = path("signature");
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    std::string err;
    std::vector<CCertificate> signers;
};

TEST_F(CmsVerificationTest, AnAttachedSignatureVerifiesAndSummarisesItsSigner)
{
    signWithOpenSsl(signer, {"-nodetach", "-binary", "-outform", "DER"});
    // Preset so the test can show that a successful verification leaves err untouched.
    err = "the caller's text";
    ASSERT_EQ(verify(true), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(err, "the caller's text");
    // Exactly one record, at level 30, for a successful verification.
    EXPECT_EQ(log.records(), (Records{{30, "Vaduru:Signer Ten"}}));

    ASSERT_EQ(signers.size(), 1u);
    const CCertificate& summary = signers[0];
    EXPECT_EQ(summary.subject.commonName, "Signer Ten");
    EXPECT_EQ(summary.subject.organization, "Vantorel");
    EXPECT_EQ(summary.subject.country, "DE");
    EXPECT_EQ(summary.subject.locality, "Berlin");
    EXPECT_EQ(summary.subject.email, "signer@example.org");
    EXPECT_EQ(summary.issuer.commonName, "Vantorel Test CA");
    EXPECT_EQ(summary.issuer.email, "");
    // Serial 10 is summarised as upper-case hex, "0A".
    EXPECT_EQ(summary.serial, "0A");
    EXPECT_FALSE(summary.acceptedSelfSigned);
    // Both times go through mktime, so the summary's notAfter and the certificate's are compared
    // as normalised time_t values.
    std::tm notAfter{};
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(signer.certificate.get()), &notAfter), 1);
    EXPECT_EQ(std::mktime(&signers[0].notAfter), std::mktime(&notAfter));
}

// One signing form: the openssl options, the binary flag passed to rvCMSVerify, and whether a real
// data file is given.
struct SignatureForm {
    const char* name;
    std::vector<std::string> opensslOptions;
    bool binary;
    bool withDataFile;
};

// Lets gtest print a parameter by its name.
void PrintTo(const SignatureForm& form, std::ostream* out)
{
    *out << form.name;
}

class CmsSignatureFormTest : public CmsVerificationTest, public ::testing::WithParamInterface<SignatureForm> {};

TEST_P(CmsSignatureFormTest, OpenSslSignaturesVerify)
{
    const SignatureForm& form = GetParam();
    signWithOpenSsl(signer, form.opensslOptions);
    // Without a data file the content must come from the signature itself.
    const std::string data = form.withDataFile ? dataFile : path("no-such-data");
    ASSERT_EQ(verify(form.binary, false, data), static_cast<CK_RV>(CKR_OK)) << err;
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_EQ(signers[0].subject.commonName, "Signer Ten");
}

// Only the detached DER forms need the data file. The S/MIME forms carry the content in the
// message, so they get a missing path. binary follows -binary in each form, and the test names are
// form.name.
INSTANTIATE_TEST_SUITE_P(
    Forms, CmsSignatureFormTest,
    ::testing::Values(SignatureForm{"AttachedDer", {"-nodetach", "-outform", "DER"}, false, false},
                      SignatureForm{"DetachedDerBinary", {"-binary", "-outform", "DER"}, true, true},
                      SignatureForm{"DetachedDerText", {"-outform", "DER"}, false, true},
                      SignatureForm{"SmimeMultipartSigned", {}, false, false},
                      SignatureForm{"SmimeMultipartSignedBinary", {"-binary"}, true, false},
                      SignatureForm{"SmimeOpaque", {"-nodetach"}, false, false}),
    [](const ::testing::TestParamInfo<SignatureForm>& test) { return std::string(test.param.name); });

TEST_F(CmsVerificationTest, ChangedDetachedDataFailsWithTheSignerStillSummarised)
{
    signWithOpenSsl(signer, {"-binary", "-outform", "DER"});
    // Appending to the data after signing breaks the content digest while the certificate chain
    // still holds, so the signer is still summarised.
    writeTextFile(dataFile, DATA + "changed");
    EXPECT_EQ(verify(true), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Invalid signature.");
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_EQ(signers[0].subject.commonName, "Signer Ten");
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records().back().first, 30);
    EXPECT_NE(log.records().back().second.find("verification failure"), std::string::npos)
        << log.records().back().second;
}

TEST_F(CmsVerificationTest, ADetachedSignatureWithoutItsDataIsReported)
{
    signWithOpenSsl(signer, {"-binary", "-outform", "DER"});
    // A detached signature with a data path that does not exist.
    EXPECT_EQ(verify(true, false, path("no-such-data")), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Detached signature found but could not open detached file data.");
}

TEST_F(CmsVerificationTest, UnreadableInputsAreReported)
{
    struct Case {
        std::string caFile;
        std::string signatureContent;
        std::string expectedErr;
    };
    const std::string missingCa = path("no-such-ca.pem");
    const std::string signatureText = "no CMS, neither DER nor S/MIME";
    // In order: a missing CA file; no signature file, since empty content writes none; and
    // signature text that is neither DER nor S/MIME.
    for (const Case& input :
         {Case{missingCa, signatureText, "Failed to load CA certificates."},
          Case{caFile, "", "Failed to open signature file."}, Case{caFile, signatureText, "Invalid signature file."}}) {
        // Removing the file first makes the empty-content case find nothing; a failing remove is
        // ignored.
        std::remove(signatureFile.c_str());
        if (!input.signatureContent.empty()) {
            writeTextFile(signatureFile, input.signatureContent);
        }
        err.clear();
        // Pre-filled with one entry so each failure is shown to clear signers.
        signers.assign(1, CCertificate());
        EXPECT_EQ(crypto.rvCMSVerify(err, input.caFile, signatureFile, dataFile, signers, false, false),
                  static_cast<CK_RV>(CKR_FUNCTION_FAILED));
        EXPECT_EQ(err, input.expectedErr);
        EXPECT_TRUE(signers.empty());
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().back().first, 30);
    }
    // The first record comes from the missing-CA case; rfind at 0 returning 0 checks only that the
    // record starts with this text.
    EXPECT_EQ(log.records()[0].second.rfind("Error loading file " + missingCa + "\n", 0), 0u)
        << log.records()[0].second;
}

// Which of rvCMSVerify's three file arguments is replaced by the hostile file.
enum class VerificationInput { CaFile, SignatureFile, DataFile };

// Shared by PrintTo and the generated test names.
const char* nameOf(VerificationInput input)
{
    switch (input) {
    case VerificationInput::CaFile:
        return "CaFile";
    case VerificationInput::SignatureFile:
        return "SignatureFile";
    case VerificationInput::DataFile:
        return "DataFile";
    }
    // Reached only for a value outside the three enumerators.
    return "Unknown";
}

void PrintTo(VerificationInput input, std::ostream* out)
{
    *out << nameOf(input);
}

class HostileVerificationFileTest : public CmsVerificationTest,
                                    public ::testing::WithParamInterface<std::tuple<VerificationInput, HostileFile>> {};

TEST_P(HostileVerificationFileTest, AnInputThatIsNoRegularFileOfSaneSizeIsRefusedAtOnce)
{
    const auto [input, kind] = GetParam();
    signWithOpenSsl(signer, {"-binary", "-outform", "DER"});
    // The CA file has its own size bound, while the signature and data files share the document
    // bound. The hostile file is sized against the bound of the input it replaces.
    const std::size_t bound = input == VerificationInput::CaFile ? MAX_CA_FILE_SIZE : MAX_DOCUMENT_FILE_SIZE;
    const std::string hostile = makeHostileFile(kind, directory.path().string(), "hostile", bound);
    std::string ca = caFile;
    std::string signature = signatureFile;
    std::string data = dataFile;
    (input == VerificationInput::CaFile ? ca : input == VerificationInput::SignatureFile ? signature : data) = hostile;

    // An empty result means the call did not return within CALL_LIMIT.
    const auto result =
        resultWithin([&] { return crypto.rvCMSVerify(err, ca, signature, data, signers, true, false); });
    ASSERT_TRUE(result.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
    EXPECT_EQ(*result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    // The expected refusal text is the path, ": ", then the reason.
    const std::string refusal = hostile + ": " + refusalOf(kind, bound);
    ASSERT_FALSE(log.records().empty());
    // A CA refusal ends up inside the level-30 loading error, as the last record. Signature and
    // data refusals are the first record, at level 40.
    switch (input) {
    case VerificationInput::CaFile:
        EXPECT_EQ(err, "Failed to load CA certificates.");
        EXPECT_EQ(log.records().back().first, 30);
        EXPECT_EQ(log.records().back().second.rfind(
                      "Error loading file " + hostile + "\nCannot read CA file " + refusal + "\n", 0),
                  0u)
            << log.records().back().second;
        break;
    case VerificationInput::SignatureFile:
        EXPECT_EQ(err, "Failed to open signature file.");
        EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{40, "Cannot read signature file " + refusal}));
        break;
    case VerificationInput::DataFile:
        EXPECT_EQ(err, "Detached signature found but could not open detached file data.");
        EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{40, "Cannot read data file " + refusal}));
        break;
    }
}

// Three inputs times every HOSTILE_FILES entry; each test name joins the input name and the file
// kind's name.
INSTANTIATE_TEST_SUITE_P(Files, HostileVerificationFileTest,
                         ::testing::Combine(::testing::Values(VerificationInput::CaFile,
                                                              VerificationInput::SignatureFile,
                                                              VerificationInput::DataFile),
                                            ::testing::ValuesIn(HOSTILE_FILES)),
                         [](const ::testing::TestParamInfo<std::tuple<VerificationInput, HostileFile>>& test) {
                             return std::string(nameOf(std::get<0>(test.param))) + nameOf(std::get<1>(test.param));
                         });

TEST_F(CmsVerificationTest, ASignerFromAnotherCaIsRefusedEvenWhenTheSystemTrustsThatCa)
{
    const OpenSslPtr<EVP_PKEY> otherCaKey = makeEcKey();
    const OpenSslPtr<X509> otherCa =
        issueCertificate({commonNameOnly("Other CA"), 1, true}, otherCaKey.get(), nullptr, otherCaKey.get());
    const SoftwareSigner other =
        makeSigner("other", commonNameOnly("Other Signer"), 2, otherCa.get(), otherCaKey.get());
    // The system's trust store, file and folder, holds the other CA.
    const std::string systemFolder = path("system-certs");
    std::filesystem::create_directory(systemFolder);
    // OpenSSL finds certificates in a CA folder by an eight-hex-digit subject hash plus ".0".
    // X509_NAME_hash_ex sets hashed to 1 on success, so the name is valid only when the assert
    // passes.
    int hashed = 0;
    char hashName[16];
    std::snprintf(hashName, sizeof hashName, "%08lx.0",
                  X509_NAME_hash_ex(X509_get_subject_name(otherCa.get()), nullptr, nullptr, &hashed));
    ASSERT_EQ(hashed, 1);
    writeTextFile(systemFolder + "/" + hashName, certificatePem(otherCa.get()));
    writeTextFile(path("system-bundle.pem"), certificatePem(otherCa.get()));
    // Points OpenSSL's default trust file and folder at the other CA.
    ScopedEnvironment environment;
    environment.set("SSL_CERT_DIR", systemFolder);
    environment.set("SSL_CERT_FILE", path("system-bundle.pem"));

    signWithOpenSsl(other, {"-nodetach", "-binary", "-outform", "DER"});
    // OpenSSL's own tool, trusting its default folder beside the CA file, accepts the signer.
    const ToolRun lenient = runTool({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", signatureFile,
                                     "-CAfile", caFile, "-out", path("content")});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.output;

    // The tool accepted the signer, so this failure shows that rvCMSVerify trusts caFile and not
    // the default locations.
    EXPECT_EQ(verify(true), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "\nCertificate verification failed: \nSubject: Other Signer\nIssuer: Other CA\n"
                   "Verification path not valid.");
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_EQ(signers[0].subject.commonName, "Other Signer");
}

TEST_F(CmsVerificationTest, ASelfSignedSignerIsAcceptedOnlyOnRequestAndTheSummarySaysSo)
{
    const SoftwareSigner self = makeSigner("self", commonNameOnly("Self Signer"), 3, nullptr, nullptr);
    signWithOpenSsl(self, {"-nodetach", "-binary", "-outform", "DER"});

    // Without acceptSelfSigned the signer is refused; the first three log records repeat the parts
    // of err.
    EXPECT_EQ(verify(true, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "\nCertificate verification failed: \nSubject: Self Signer\nIssuer: Self Signer\n"
                   "Self signed certificate.");
    ASSERT_GE(log.records().size(), 3u);
    EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{30, "Certificate verification failed."}));
    EXPECT_EQ(log.records()[1], (RecordingLogTarget::Record{30, "Subject: Self Signer\nIssuer: Self Signer"}));
    EXPECT_EQ(log.records()[2], (RecordingLogTarget::Record{30, "Self signed certificate."}));
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_FALSE(signers[0].acceptedSelfSigned);

    // Cleared because the failed call filled err.
    err.clear();
    ASSERT_EQ(verify(true, true), static_cast<CK_RV>(CKR_OK)) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(signers.size(), 1u);
    // The summary records that the signer passed only because self-signed certificates were
    // accepted.
    EXPECT_TRUE(signers[0].acceptedSelfSigned);
}

TEST(CmsVerifyCallback, ACertificateThatPassedIsPassedThroughUntouched)
{
    // With ok set to 1 the callback returns 1 without using the store context, which is null here.
    EXPECT_EQ(cms_cb(1, nullptr), 1);
}

}  // namespace
