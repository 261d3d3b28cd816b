/*
 * Signs a small text file through a PKCS#11 engine with CCryptoUtils::rvCMSSign and checks the
 * result, mostly by verifying it with the openssl command line tool against the test CA and with
 * rvCMSVerify. Before each test, CmsSigningTest writes the input document and loads the engine,
 * and its sign helper fills in the fixture's id, pin and slot when a test passes none.
 * Parameterised cases cover the binary, detached and text combinations and the exact bytes each
 * signature covers. Failure tests expect CKR_FUNCTION_FAILED, a fixed error text and given log
 * records, and most also check that no output file exists and the engine was released. Separate
 * tests pin down the CMS flag mapping and token URI encoding.
 */
#include "BoundedCall.h"
#include "CmsSignFlags.h"
#include "CmsTestToken.h"
#include "CommandLineTool.h"
#include "HostileFiles.h"
#include "InputFileLimits.h"
#include "ScopedEnvironment.h"
#include "TokenUri.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <utility>

namespace {

using vantorel::testing::OpenSslPtr;

using Records = std::vector<RecordingLogTarget::Record>;

// The document uses bare LF line ends. CANONICAL_DOCUMENT is the same text with CRLF line ends,
// and TEXT_MIME_HEADER is the header that precedes it when the text flag takes effect.
const std::string DOCUMENT = "A document\nof two lines\n";
const std::string CANONICAL_DOCUMENT = "A document\r\nof two lines\r\n";
const std::string TEXT_MIME_HEADER = "Content-Type: text/plain\r\n\r\n";

// Sorting makes two listings of the same directory compare equal whatever order the iterator
// returns. A later test uses this to show a failed signing leaves no extra file behind.
std::vector<std::string> filesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// No token library is loaded in the process while it lives: the engine still reaches the token
// through the module it was given.
class NoTokenLibraryLoaded {
public:
    // Saves the global function list pointer and sets it to null, then restores the saved pointer
    // on destruction. Copying is deleted so the pointer is restored exactly once.
    NoTokenLibraryLoaded() : m_loaded(std::exchange(g_ptr, nullptr)) {}
    ~NoTokenLibraryLoaded() { g_ptr = m_loaded; }
    NoTokenLibraryLoaded(const NoTokenLibraryLoaded&) = delete;
    NoTokenLibraryLoaded& operator=(const NoTokenLibraryLoaded&) = delete;

private:
    CK_FUNCTION_LIST* m_loaded;
};

class CmsSigningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = fixture.path("document.txt");
        writeTextFile(input, DOCUMENT);
        output = fixture.path("signature.der");
        ASSERT_NE(crypto.pLoadEngine(PKCS11_ENGINE_PATH, VOKT_STANDIN_PATH), nullptr);
    }

    // An empty id, an empty pin or slot zero each mean "use the fixture's value", so slot zero
    // itself can never reach rvCMSSign through this helper.
    CK_RV sign(bool binary, bool detached, bool text, std::vector<unsigned char> id = {},
               const std::string& pin = std::string(), CK_SLOT_ID slot = 0)
    {
        if (id.empty()) {
            id = fixture.id;
        }
        return crypto.rvCMSSign(err, pin.empty() ? fixture.token.pin() : pin, slot != 0 ? slot : fixture.token.slot(),
                                id.data(), id.size(), input, output, binary, detached, text);
    }

    // openssl cms -verify against the test CA alone; the verified content goes to contentOut.
    ToolRun verifyWithOpenSsl(const std::vector<std::string>& extra)
    {
        // -no-CApath and -no-CAstore keep the system trust stores out, so only the fixture's CA
        // file can make verification succeed.
        std::vector<std::string> command = {"openssl",     "cms",  "-verify", "-inform",      "DER",
                                            "-in",         output, "-CAfile", fixture.caFile, "-no-CApath",
                                            "-no-CAstore", "-out", contentOut};
        command.insert(command.end(), extra.begin(), extra.end());
        return runTool(command);
    }

    // Shared check for failed signing: the error text matches, no output file was created, and the
    // engine pointer is null afterwards.
    void expectFailureWithoutOutput(const std::string& expectedErr)
    {
        EXPECT_EQ(err, expectedErr);
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(crypto.engine, nullptr);
    }

    CmsTestToken fixture;
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    std::string input;
    std::string output;
    std::string contentOut = fixture.path("verified-content");
    std::string err;
};

// One signing form: the three flags handed to sign and the exact bytes openssl must report as
// verified content.
struct SignCase {
    const char* name;
    bool binary;
    bool detached;
    bool text;
    std::string signedContent;  // what the signature covers
    bool verifyBinary;          // openssl must not canonicalise the content it is given
};

// Lets gtest print a parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const SignCase& signCase, std::ostream* out)
{
    *out << signCase.name;
}

class CmsSignFormTest : public CmsSigningTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(CmsSignFormTest, OpenSslVerifiesTheSignatureOverTheSignedContent)
{
    const SignCase& form = GetParam();
    ASSERT_EQ(sign(form.binary, form.detached, form.text), CKR_OK) << err;
    // A successful signing must not write any log record.
    EXPECT_TRUE(log.records().empty());

    std::vector<std::string> extra;
    if (form.verifyBinary) {
        extra.push_back("-binary");
    }
    // With -binary the exact signed bytes are supplied. DetachedCanonical is verified without
    // -binary, so the plain LF file is given and openssl canonicalises it to CRLF itself.
    if (form.detached) {
        const std::string content = fixture.path("content");
        // A detached signature over the plain file is checked against the file itself.
        writeTextFile(content, form.verifyBinary ? form.signedContent : DOCUMENT);
        extra.insert(extra.end(), {"-content", content});
    }
    const ToolRun run = verifyWithOpenSsl(extra);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // contentOut holds what openssl verified, which shows exactly which bytes the signature
    // covers.
    EXPECT_EQ(readTextFile(contentOut), form.signedContent);

    // And our own verification agrees.
    const std::string content = fixture.path("content");
    std::vector<CCertificate> signers;
    EXPECT_EQ(crypto.rvCMSVerify(err, fixture.caFile, output, content, signers, form.verifyBinary, false),
              static_cast<CK_RV>(CKR_OK))
        << err;
    // Exactly one signer is expected, identified by its subject common name and its serial string.
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_EQ(signers[0].subject.commonName, "Vantorel Signer");
    EXPECT_EQ(signers[0].serial, "1234");
}

// DetachedText signs the MIME header followed by the CRLF lines. DetachedCanonical is the only
// form verified without -binary.
INSTANTIATE_TEST_SUITE_P(Forms, CmsSignFormTest,
                         ::testing::Values(SignCase{"AttachedBinary", true, false, false, DOCUMENT, true},
                                           // Without detached the text flag adds no MIME header: the lines are only
                                           // canonicalised.
                                           SignCase{"AttachedText", false, false, true, CANONICAL_DOCUMENT, true},
                                           SignCase{"DetachedBinary", true, true, false, DOCUMENT, true},
                                           SignCase{"DetachedCanonical", false, true, false, CANONICAL_DOCUMENT, false},
                                           SignCase{"DetachedText", false, true, true,
                                                    TEXT_MIME_HEADER + CANONICAL_DOCUMENT, true}),
                         [](const ::testing::TestParamInfo<SignCase>& test) { return std::string(test.param.name); });

// CMS_PARTIAL is set in every case, while CMS_TEXT appears only together with CMS_DETACHED. For
// example, text without detached maps to bare CMS_PARTIAL.
TEST(CmsSignFlags, PartialAlwaysAndTextOnlyWhenDetached)
{
    EXPECT_EQ(cmsSignFlags(false, false, false), static_cast<unsigned>(CMS_PARTIAL));
    EXPECT_EQ(cmsSignFlags(true, false, false), static_cast<unsigned>(CMS_PARTIAL | CMS_BINARY));
    EXPECT_EQ(cmsSignFlags(false, true, false), static_cast<unsigned>(CMS_PARTIAL | CMS_DETACHED));
    EXPECT_EQ(cmsSignFlags(false, false, true), static_cast<unsigned>(CMS_PARTIAL));
    EXPECT_EQ(cmsSignFlags(false, true, true), static_cast<unsigned>(CMS_PARTIAL | CMS_DETACHED | CMS_TEXT));
    EXPECT_EQ(cmsSignFlags(true, true, true),
              static_cast<unsigned>(CMS_PARTIAL | CMS_DETACHED | CMS_BINARY | CMS_TEXT));
}

// Unreserved characters such as . - _ ~ pass through unchanged, and other bytes become %XX in
// uppercase hex: space becomes %20, ';' becomes %3B and 0xFF becomes %FF. The id comes first, then
// the type, then any token identity fields, which idObjectUri leaves out.
TEST(TokenUri, IdBytesArePercentEncodedAsRfc7512Asks)
{
    const TokenIdentity token{"my token", "SoftHSM project", "SoftHSM v2", "0123abcd"};
    const unsigned char binaryId[] = {0x01, 0x02};
    EXPECT_EQ(tokenObjectUri(token, binaryId, sizeof binaryId, "cert"),
              "pkcs11:id=%01%02;type=cert;token=my%20token;manufacturer=SoftHSM%20project;model=SoftHSM%20v2;"
              "serial=0123abcd");
    EXPECT_EQ(idObjectUri(binaryId, sizeof binaryId, "private"), "pkcs11:id=%01%02;type=private");
    const std::string unreserved = "a.b-c_d~e";
    EXPECT_EQ(percentEncode(reinterpret_cast<const unsigned char*>(unreserved.data()), unreserved.size()), unreserved);
    const std::string reserved = " %;/?\xff";
    EXPECT_EQ(percentEncode(reinterpret_cast<const unsigned char*>(reserved.data()), reserved.size()),
              "%20%25%3B%2F%3F%FF");
}

TEST(TokenUri, TheTokenIdentityIsTheBlankPaddedFieldsTrimmed)
{
    // Token info fields are fixed-width and blank-padded, not NUL-terminated. Trimming keeps the
    // inner double space, an all-blank field becomes empty, and a serial that fills all 16 bytes
    // is kept whole.
    CK_TOKEN_INFO info{};
    std::memset(info.label, ' ', sizeof info.label);
    std::memcpy(info.label, "two  words", 10);
    std::memset(info.manufacturerID, ' ', sizeof info.manufacturerID);
    std::memset(info.model, ' ', sizeof info.model);
    std::memcpy(info.serialNumber, "0123456789abcdef", 16);
    const TokenIdentity token = tokenIdentityOf(info);
    EXPECT_EQ(token.label, "two  words");
    EXPECT_EQ(token.manufacturer, "");
    EXPECT_EQ(token.model, "");
    EXPECT_EQ(token.serial, "0123456789abcdef");
}

TEST_F(CmsSigningTest, TheEngineIsReleasedAfterSigningSoNoLaterPinCheckIsWaivedThrough)
{
    ASSERT_EQ(sign(true, false, false), CKR_OK) << err;
    EXPECT_EQ(crypto.engine, nullptr);

    // Nobody holds the module initialised or logged in any more.
    ASSERT_EQ(g_ptr->C_Initialize(nullptr), static_cast<CK_RV>(CKR_OK));
    {
        // C_Initialize succeeded above, so no one still held the module initialised. A wrong PIN
        // must now give CKR_PIN_INCORRECT; a login left open by the engine could have let it
        // through.
        ManagedSession session{0, true};
        SessionGuard closeSession(session);
        std::string loginErr;
        EXPECT_EQ(crypto.rvGetLoggedInSession(session, loginErr, fixture.token.slot(), "000000", CKU_USER,
                                              CKF_SERIAL_SESSION),
                  static_cast<CK_RV>(CKR_PIN_INCORRECT));
    }
    // Finalising returns the module to its uninitialised state before the engine is loaded again.
    g_ptr->C_Finalize(nullptr);

    // The next signature loads the engine again.
    std::filesystem::remove(output);
    // Once released, the engine stays gone, so signing fails until pLoadEngine is called again.
    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to load crypto engine.");
    ASSERT_NE(crypto.pLoadEngine(PKCS11_ENGINE_PATH, VOKT_STANDIN_PATH), nullptr);
    err.clear();
    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_OK)) << err;
}

TEST_F(CmsSigningTest, WithoutAnEngineNothingIsSigned)
{
    // Freeing the engine first makes sign fail at once, with one log record and no output file.
    crypto.vFreeEngine();
    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to load crypto engine.");
    EXPECT_EQ(log.records(), (Records{{40, "Engine not loaded."}}));
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(CmsSigningTest, WithoutALoadedTokenLibraryTheIdAloneNamesTheObjects)
{
    {
        // The guard covers only the signing call; the library pointer is back before verification
        // runs.
        const NoTokenLibraryLoaded noLibrary;
        ASSERT_EQ(sign(true, false, false), CKR_OK) << err;
    }
    EXPECT_TRUE(log.records().empty());
    const ToolRun run = verifyWithOpenSsl({"-binary"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readTextFile(contentOut), DOCUMENT);
}

TEST_F(CmsSigningTest, AnEngineThatCannotBeLoadedIsReported)
{
    // A nonexistent engine path leaves engine null and logs exactly one record.
    EXPECT_EQ(crypto.pLoadEngine(fixture.path("no-such-engine.so"), VOKT_STANDIN_PATH), nullptr);
    EXPECT_EQ(crypto.engine, nullptr);
    EXPECT_EQ(log.records(), (Records{{40, "Failed to load pkcs11 engine."}}));
}

TEST_F(CmsSigningTest, AnIdWithoutCertificateFailsBeforeTheKeyIsLoaded)
{
    // Id 09 has no certificate on the token. The certificate lookup fails, the error text names
    // the certificate, and two records at the same level are logged.
    EXPECT_EQ(sign(true, false, false, {0x09}), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to load certificate from device.");
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{30, "Failed to load certificate from device."}));
    EXPECT_EQ(log.records()[1].first, 30);
}

TEST_F(CmsSigningTest, ASlotWithoutTokenSignsNothing)
{
    // The slot after the fixture's holds no token, so GetTokenInfo fails and its logged message
    // begins with the return value in hex.
    const CK_SLOT_ID noSuchSlot = fixture.token.slot() + 1;
    EXPECT_EQ(sign(true, false, false, {}, std::string(), noSuchSlot), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to load certificate from device.");
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records()[0].first, 40);
    EXPECT_EQ(log.records()[0].second.rfind("GetTokenInfo failed: 0x", 0), 0u) << log.records()[0].second;
}

TEST_F(CmsSigningTest, AWrongPinFailsToLoadTheKey)
{
    // The wrong PIN only shows up when the private key handle is loaded, and that failure is the
    // first record logged.
    EXPECT_EQ(sign(true, false, false, {}, "000000"), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to load private key handle.");
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{40, "Failed to load private key handle."}));
}

TEST_F(CmsSigningTest, AMissingInputFileIsReported)
{
    input = fixture.path("missing.txt");
    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to open input file.");
}

class HostileInputFileTest : public CmsSigningTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileInputFileTest, AnInputThatIsNoRegularFileOfSaneSizeIsRefusedAtOnce)
{
    // Each HOSTILE_FILES entry yields an input that is no regular file of acceptable size.
    // resultWithin bounds the call by CALL_LIMIT, so an endless read shows up as a missing result
    // rather than a hung test.
    input = makeHostileFile(GetParam(), fixture.directory.path().string(), "input", MAX_DOCUMENT_FILE_SIZE);
    // Detached: a regression that reads /dev/zero digests it without end, but keeps no copy.
    const auto result = resultWithin([this] { return sign(true, true, false); });
    ASSERT_TRUE(result.has_value()) << "no answer within " << CALL_LIMIT.count() << " s";
    EXPECT_EQ(*result, static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to open input file.");
    const RecordingLogTarget::Record unreadable{40, "Cannot read input file " + input + ": " +
                                                        refusalOf(GetParam(), MAX_DOCUMENT_FILE_SIZE)};
    // The specific refusal reason must be logged and be followed directly by the generic open
    // failure. Other records may come before it.
    const auto found = std::find(log.records().begin(), log.records().end(), unreadable);
    ASSERT_NE(found, log.records().end());
    ASSERT_NE(found + 1, log.records().end());
    EXPECT_EQ(*(found + 1), (RecordingLogTarget::Record{40, "Failed to open input file."}));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInputFileTest, ::testing::ValuesIn(HOSTILE_FILES),
                         [](const ::testing::TestParamInfo<HostileFile>& test) { return nameOf(test.param); });

TEST_F(CmsSigningTest, AnOutputFolderThatDoesNotExistIsReported)
{
    // The parent folder does not exist, so the output file cannot be created.
    output = fixture.path("missing-folder/signature.der");
    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to open output file.");
}

TEST_F(CmsSigningTest, ACertificateOfAnotherKeyIsNotAddedAsSigner)
{
    // Under id 05: a fresh key, and the certificate of the usual signer's key.
    const OpenSslPtr<EVP_PKEY> otherKey = makeRsaKey();
    CmsTestToken::importSigner(fixture.token.slot(), fixture.token.pin(), {0x05}, otherKey.get(),
                               fixture.signer.certificate.get());
    // The key under id 05 does not match the certificate stored with it, so adding the signer
    // fails and nothing is written.
    EXPECT_EQ(sign(true, false, false, {0x05}), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    expectFailureWithoutOutput("Failed to add signer.");
}

TEST_F(CmsSigningTest, ASigningFailureOnTheTokenLeavesNoPartialFileAndKeepsAnEarlierOne)
{
    const std::string earlier = "an earlier signature";
    writeTextFile(output, earlier);
    const std::vector<std::string> filesBefore = filesIn(fixture.directory.path().string());
    ScopedEnvironment environment;
    environment.set("VOKT_STANDIN_FAIL", "C_Sign");

    EXPECT_EQ(sign(true, false, false), static_cast<CK_RV>(CKR_FUNCTION_FAILED));
    EXPECT_EQ(err, "Failed to sign file.");
    EXPECT_EQ(readTextFile(output), earlier);
    EXPECT_EQ(filesIn(fixture.directory.path().string()), filesBefore);
    ASSERT_GE(log.records().size(), 3u);
    // With CMS_PARTIAL always set, the token's C_Sign failure surfaces at finalisation, followed
    // by the write failure.
    EXPECT_EQ(log.records()[0], (RecordingLogTarget::Record{40, "Failed to finalize CMS."}));
    EXPECT_EQ(log.records()[1], (RecordingLogTarget::Record{40, "Failed to write CMS."}));
    EXPECT_EQ(log.records()[2].first, 30);
}

TEST_F(CmsSigningTest, WithTwoTokensTheEngineSignsWithTheTokenOfTheSlot)
{
    // A second token with the same label and a key under the same id: only its identity tells
    // the two apart.
    fixture.token.token().addToken(fixture.token.token().label());
    std::vector<CK_SLOT_ID> slots = CmsTestToken::tokenSlots();
    ASSERT_EQ(slots.size(), 2u);
    // Picks whichever of the two slots is not the fixture's.
    const CK_SLOT_ID secondSlot = slots[0] == fixture.token.slot() ? slots[1] : slots[0];
    const OpenSslPtr<EVP_PKEY> secondKey = makeRsaKey();
    const OpenSslPtr<X509> secondCertificate = issueCertificate(
        {commonNameOnly("Second Signer"), 2, false}, secondKey.get(), fixture.caCertificate.get(), fixture.caKey.get());
    // The second key goes under the fixture's own id, so the id alone cannot pick the key; the
    // slot's token identity must.
    CmsTestToken::importSigner(secondSlot, fixture.token.pin(), fixture.id, secondKey.get(), secondCertificate.get());

    for (const auto& [slot, commonName] :
         {std::pair{secondSlot, "Second Signer"}, std::pair{fixture.token.slot(), "Vantorel Signer"}}) {
        // Signing releases the engine, so it is loaded again on each round.
        ASSERT_NE(crypto.pLoadEngine(PKCS11_ENGINE_PATH, VOKT_STANDIN_PATH), nullptr);
        std::filesystem::remove(output);
        ASSERT_EQ(sign(true, false, false, {}, std::string(), slot), static_cast<CK_RV>(CKR_OK)) << err;
        const std::string signerFile = fixture.path("signer.pem");
        const ToolRun run = verifyWithOpenSsl({"-binary", "-signer", signerFile});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const ToolRun subject = runTool({"openssl", "x509", "-in", signerFile, "-noout", "-subject"});
        // openssl writes the signer certificate to signerFile, and its subject shows which token's
        // key made the signature.
        EXPECT_EQ(subject.output, std::string("subject=CN = ") + commonName + "\n");
    }
}

}  // namespace
