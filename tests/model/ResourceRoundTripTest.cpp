/*
 * Runs a table of cases, one per resource class, through three parameterised tests. A
 * default-built resource must write an empty JSON object and no multipart parts. A resource with
 * every field set must write exactly the case's JSON and read it back through fromJson. Its
 * multipart form must hold one part per top-level field, named prefix.field in sorted order, which
 * fromMultiPart reads back to the same JSON. Each test builds fresh resources through the case's
 * factory functions, so no test sees another's objects.
 */
#include "ModelTestSupport.h"

#include "model/BinaryResource.h"
#include "model/CSRParametersResource.h"
#include "model/CreateSignatureSessionRequest.h"
#include "model/DocumentResource.h"
#include "model/FIDO2ParametersResource.h"
#include "model/FolderResource.h"
#include "model/LoginResource.h"
#include "model/OrganisationResource.h"
#include "model/PaginationResourceUserResource.h"
#include "model/ProjectResource.h"
#include "model/RoleResource.h"
#include "model/SessionReadyForLocationResource.h"
#include "model/SessionReadyForSigningResource.h"
#include "model/SignatureSessionCreateResource.h"
#include "model/SignatureSessionResource.h"
#include "model/TrustResource.h"
#include "model/UpdateResource.h"
#include "model/UserCreateRequest.h"
#include "model/UserLoginRequest.h"
#include "model/UserResource.h"
#include "model/UserSignatureCertificateRequest.h"
#include "model/UserSignatureCertificateResource.h"
#include "model/UserUpdateRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orchestrator::model;
using modeltest::json;
using modeltest::partNames;

namespace {

// One resource class with every field set through its setters, and the JSON that gives.
struct RoundTripCase
{
    // Used both in failure output and as the test name suffix, so it must be unique and contain
    // only letters, digits or underscores.
    std::string label;
    // Builds a new resource and runs the case's setters on it; it is called anew in each test that
    // needs a full resource.
    std::function<std::shared_ptr<ModelBase>()> makeFull;
    // Gives a default-constructed resource, used both as the empty sample and as the target for
    // reading back.
    std::function<std::shared_ptr<ModelBase>()> makeEmpty;
    // Expected JSON as text, parsed in each test; the multipart test also derives the expected
    // part names from its top-level keys.
    std::string json;
};

template <typename R>
RoundTripCase roundTrip(std::string label, std::function<void(R&)> setEveryField, std::string expected)
{
    // The full-resource lambda holds its own copy of setEveryField, so it stays usable after
    // roundTrip returns and the table is stored.
    return RoundTripCase{std::move(label),
                         [setEveryField] {
                             auto resource = std::make_shared<R>();
                             setEveryField(*resource);
                             return resource;
                         },
                         [] { return std::make_shared<R>(); }, std::move(expected)};
}

// 2^32 + 5 needs more than 32 bits, so a 64-bit field that passed through a 32-bit type while
// being written or read would no longer compare equal.
const int64_t BEYOND_INT32 = 4294967301LL;

// Nested organisation reused by several cases; it is expected as {"id": 4294967301, "name": "Org"}
// wherever it appears.
std::shared_ptr<OrganisationResource> organisation()
{
    auto result = std::make_shared<OrganisationResource>();
    result->setName("Org");
    result->setId(BEYOND_INT32);
    return result;
}

std::shared_ptr<RoleResource> role()
{
    auto result = std::make_shared<RoleResource>();
    result->setSlug("signer");
    return result;
}

std::shared_ptr<UserResource> user()
{
    auto result = std::make_shared<UserResource>();
    result->setUid("u1");
    return result;
}

// Works for any resource type with setName; the cases that use it expect the result as {"name":
// name}.
template <typename R>
std::shared_ptr<R> named(const std::string& name)
{
    auto result = std::make_shared<R>();
    result->setName(name);
    return result;
}

std::vector<RoundTripCase> everyClass()
{
    return {
        roundTrip<BinaryResource>(
            "BinaryResource", [](BinaryResource& r) { r.setData("MEUCIQ=="); }, R"({"data": "MEUCIQ=="})"),
        roundTrip<SessionReadyForSigningResource>(
            "SessionReadyForSigningResource",
            [](SessionReadyForSigningResource& r) {
                // The negative counterpart, expected as -4294967301, checks that the sign survives
                // alongside the high bits.
                r.setId(-BEYOND_INT32);
                r.setName("doc");
                r.setSessionId("s1");
            },
            R"({"id": -4294967301, "name": "doc", "sessionId": "s1"})"),
        roundTrip<SessionReadyForLocationResource>(
            "SessionReadyForLocationResource",
            [](SessionReadyForLocationResource& r) {
                r.setId(BEYOND_INT32);
                r.setName("doc");
                r.setSessionId("s1");
            },
            R"({"id": 4294967301, "name": "doc", "sessionId": "s1"})"),
        roundTrip<SignatureSessionCreateResource>(
            "SignatureSessionCreateResource",
            [](SignatureSessionCreateResource& r) {
                r.setJwt("eyJ.x.y");
                r.setSessionId("s1");
            },
            R"({"jwt": "eyJ.x.y", "sessionId": "s1"})"),
        roundTrip<UpdateResource>(
            "UpdateResource",
            [](UpdateResource& r) {
                r.setRequired(true);
                r.setUrl("https://example.org/v2");
            },
            R"({"required": true, "url": "https://example.org/v2"})"),
        roundTrip<SignatureSessionResource>(
            "SignatureSessionResource",
            [](SignatureSessionResource& r) {
                r.setCompleted(true);
                r.setDocument(named<DocumentResource>("contract.pdf"));
                r.setToken("tok");
                r.setValidated(true);
            },
            R"({"completed": true, "document": {"name": "contract.pdf"},
                                                "token": "tok", "validated": true})"),
        roundTrip<DocumentResource>(
            "DocumentResource",
            [](DocumentResource& r) {
                r.setFolder(named<FolderResource>("inbox"));
                r.setName("contract.pdf");
                r.setUid("d1");
                r.setUploader(user());
            },
            R"({"folder": {"name": "inbox"}, "name": "contract.pdf", "uid": "d1",
                                        "uploader": {"uid": "u1"}})"),
        roundTrip<FolderResource>(
            "FolderResource",
            [](FolderResource& r) {
                r.setId(3);
                r.setName("inbox");
                r.setProject(named<ProjectResource>("p"));
            },
            R"({"id": 3, "name": "inbox", "project": {"name": "p"}})"),
        roundTrip<ProjectResource>(
            "ProjectResource",
            [](ProjectResource& r) {
                // The second folder has nothing set and is expected as {}, so an empty element
                // still keeps its place in the array.
                r.setFolders({named<FolderResource>("a"), std::make_shared<FolderResource>()});
                r.setId(BEYOND_INT32);
                r.setName("p");
                r.setTrust(named<TrustResource>("t"));
            },
            R"({"folders": [{"name": "a"}, {}], "id": 4294967301, "name": "p",
                                       "trust": {"name": "t"}})"),
        roundTrip<TrustResource>(
            "TrustResource",
            [](TrustResource& r) {
                r.setId(9);
                r.setName("t");
                r.setOrganisation(organisation());
                r.setProjects({named<ProjectResource>("p1"), named<ProjectResource>("p2")});
            },
            R"({"id": 9, "name": "t", "organisation": {"id": 4294967301, "name": "Org"},
                                     "projects": [{"name": "p1"}, {"name": "p2"}]})"),
        roundTrip<UserResource>(
            "UserResource",
            [](UserResource& r) {
                r.setDownloadedDesktopApplication(true);
                r.setEmail("a@example.org");
                r.setEnabled(true);
                r.setName("Ada");
                r.setOrganisation(organisation());
                // false is still expected in the output: a set field appears whatever its value.
                r.setReadInstructions(false);
                r.setRole(role());
                r.setSignedDocument(true);
                r.setTelephone("+1 555");
                r.setUid("u1");
            },
            R"({"downloadedDesktopApplication": true, "email": "a@example.org", "enabled": true,
                                    "name": "Ada", "organisation": {"id": 4294967301, "name": "Org"},
                                    "readInstructions": false, "role": {"slug": "signer"}, "signedDocument": true,
                                    "telephone": "+1 555", "uid": "u1"})"),
        roundTrip<RoleResource>(
            "RoleResource",
            [](RoleResource& r) {
                r.setId(BEYOND_INT32);
                r.setName("Signer");
                r.setSlug("signer");
            },
            R"({"id": 4294967301, "name": "Signer", "slug": "signer"})"),
        roundTrip<OrganisationResource>(
            "OrganisationResource",
            [](OrganisationResource& r) {
                r.setAddress1("Main Street 1");
                r.setAddress2("Floor 2");
                r.setCity("Town");
                r.setCountry("XX");
                r.setEnabled(true);
                r.setId(BEYOND_INT32);
                r.setLocality("Centre");
                r.setName("Org");
                r.setPostalCode("12345");
                r.setRegistrationNumber("R-1");
            },
            R"({"address1": "Main Street 1", "address2": "Floor 2", "city": "Town",
                                            "country": "XX", "enabled": true, "id": 4294967301,
                                            "locality": "Centre", "name": "Org", "postalCode": "12345",
                                            "registrationNumber": "R-1"})"),
        roundTrip<PaginationResourceUserResource>(
            "PaginationResourceUserResource",
            [](PaginationResourceUserResource& r) {
                r.setData({user(), std::make_shared<UserResource>()});
                // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not
                // fit an int; together with pageSize at INT32_MAX this checks both ends of the
                // 32-bit range.
                r.setPageNumber(-2147483647 - 1);
                r.setPageSize(2147483647);
            },
            R"({"data": [{"uid": "u1"}, {}], "pageNumber": -2147483648,
                                                      "pageSize": 2147483647})"),
        roundTrip<FIDO2ParametersResource>(
            "FIDO2ParametersResource",
            [](FIDO2ParametersResource& r) {
                r.setAttestation("none");
                r.setAuthenticator("cross-platform");
                r.setChallenge("Y2hhbGxlbmdl");
                // A list of plain strings, expected as a JSON array in the order given.
                r.setCredentials({"Y3JlZDE", "Y3JlZDI"});
                r.setOrigin("https://example.org/");
                r.setRk(true);
                r.setRpId("example.org");
                r.setRpName("Example");
                r.setUserDisplayName("Ada L");
                r.setUserId("dTE");
                r.setUserName("ada");
                r.setUv(false);
            },
            R"({"attestation": "none", "authenticator": "cross-platform",
                                               "challenge": "Y2hhbGxlbmdl", "credentials": ["Y3JlZDE", "Y3JlZDI"],
                                               "origin": "https://example.org/", "rk": true, "rpId": "example.org",
                                               "rpName": "Example", "userDisplayName": "Ada L", "userId": "dTE",
                                               "userName": "ada", "uv": false})"),
        roundTrip<UserLoginRequest>(
            "UserLoginRequest",
            [](UserLoginRequest& r) {
                r.setAuthenticatorData("YXV0aA");
                r.setClientDataJSON("Y2xpZW50");
                r.setCredentialId("Y3JlZA");
                r.setSignature("c2ln");
            },
            R"({"authenticatorData": "YXV0aA", "clientDataJSON": "Y2xpZW50",
                                        "credentialId": "Y3JlZA", "signature": "c2ln"})"),
        roundTrip<LoginResource>(
            "LoginResource",
            [](LoginResource& r) {
                r.setAuthorities({"ROLE_USER", "ROLE_SIGNER"});
                r.setEmail("a@example.org");
                r.setName("Ada");
                r.setToken("eyJ.a.b");
                r.setUid("u1");
            },
            R"({"authorities": ["ROLE_USER", "ROLE_SIGNER"], "email": "a@example.org",
                                     "name": "Ada", "token": "eyJ.a.b", "uid": "u1"})"),
        roundTrip<CSRParametersResource>(
            "CSRParametersResource",
            [](CSRParametersResource& r) {
                r.setAlias("signing");
                r.setDn("CN=Ada,O=Org");
            },
            R"({"alias": "signing", "dn": "CN=Ada,O=Org"})"),
        roundTrip<UserSignatureCertificateRequest>(
            "UserSignatureCertificateRequest",
            [](UserSignatureCertificateRequest& r) {
                r.setCertificate("-----BEGIN CERTIFICATE REQUEST-----");
                r.setEmail("a@example.org");
                // An empty string counts as set and is expected as "userUid": "", unlike a field
                // that was never set.
                r.setUserUid("");
            },
            R"({"certificate": "-----BEGIN CERTIFICATE REQUEST-----",
                                                       "email": "a@example.org", "userUid": ""})"),
        roundTrip<UserSignatureCertificateResource>(
            "UserSignatureCertificateResource",
            [](UserSignatureCertificateResource& r) {
                r.setCertificate("-----BEGIN CERTIFICATE-----");
                r.setUid("c1");
            },
            R"({"certificate": "-----BEGIN CERTIFICATE-----", "uid": "c1"})"),
        roundTrip<CreateSignatureSessionRequest>(
            "CreateSignatureSessionRequest", [](CreateSignatureSessionRequest& r) { r.setDocumentUid("d1"); },
            R"({"documentUid": "d1"})"),
        roundTrip<UserCreateRequest>(
            "UserCreateRequest",
            [](UserCreateRequest& r) {
                r.setEmail("a@example.org");
                r.setName("Ada");
                r.setOrganisationId(BEYOND_INT32);
                r.setRoleId(2);
                r.setTelephone("+1 555");
            },
            R"({"email": "a@example.org", "name": "Ada", "organisationId": 4294967301,
                                         "roleId": 2, "telephone": "+1 555"})"),
        roundTrip<UserUpdateRequest>(
            "UserUpdateRequest",
            [](UserUpdateRequest& r) {
                r.setEmail("b@example.org");
                r.setEnabled(false);
                r.setName("Ada B");
                r.setOrganisationId(1);
                r.setRoleId(BEYOND_INT32);
                // Same rule as above: the empty telephone is expected in the output as "".
                r.setTelephone("");
            },
            R"({"email": "b@example.org", "enabled": false, "name": "Ada B",
                                         "organisationId": 1, "roleId": 4294967301, "telephone": ""})"),
    };
}

// Fixture with no state of its own; GetParam() yields the current RoundTripCase.
class EveryResource : public testing::TestWithParam<RoundTripCase>
{
};

// Lets googletest print a case by its label in failure messages instead of dumping the raw bytes
// of a struct that holds std::function members.
void PrintTo(const RoundTripCase& sample, std::ostream* out)
{
    *out << sample.label;
}

// Gives each instantiated test a readable suffix, for example
// Table/EveryResource.StartsEmpty/BinaryResource.
std::string caseName(const testing::TestParamInfo<RoundTripCase>& info)
{
    return info.param.label;
}

TEST_P(EveryResource, StartsEmpty)
{
    const auto resource = GetParam().makeEmpty();
    EXPECT_EQ(resource->toJson(), web::json::value::object());
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    // A resource with nothing set must add no parts at all, not even parts with empty values.
    resource->toMultipart(multipart, "prefix");
    EXPECT_TRUE(partNames(*multipart).empty());
    EXPECT_FALSE(resource->isSet());
}

TEST_P(EveryResource, WritesEveryFieldAndReadsItBackFromJson)
{
    const web::json::value expected = json(GetParam().json);
    const auto full = GetParam().makeFull();
    // Checks that the written JSON has exactly the case's keys and values, so a dropped set field
    // or an extra unset one fails here.
    EXPECT_EQ(full->toJson(), expected);

    const auto readBack = GetParam().makeEmpty();
    // Reads from what the writer produced rather than from the case text, so the reader is tested
    // against real writer output.
    EXPECT_TRUE(readBack->fromJson(full->toJson()));
    // Writing the read-back resource must give the same JSON, which shows each field read from the
    // input reached a member that the writer uses.
    EXPECT_EQ(readBack->toJson(), expected);
    EXPECT_FALSE(readBack->isSet());
}

TEST_P(EveryResource, WritesOnePartPerFieldInKeyOrderAndReadsThemBack)
{
    const web::json::value expected = json(GetParam().json);
    const auto full = GetParam().makeFull();
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    full->toMultipart(multipart, "resource");

    std::vector<std::string> keys;
    // Expected names come only from the top-level keys, so a nested object such as project or
    // organisation must make one part, not one per inner field.
    for (const auto& member : expected.as_object())
    {
        keys.push_back("resource." + member.first);
    }
    // std::sort compares bytes, so the expected order is alphabetical with uppercase before
    // lowercase, e.g. rpId before rpName. The written parts must follow this order, whatever order
    // as_object() iterates in.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(partNames(*multipart), keys);

    const auto readBack = GetParam().makeEmpty();
    // Uses the same prefix that the parts were written with.
    EXPECT_TRUE(readBack->fromMultiPart(multipart, "resource"));
    EXPECT_EQ(readBack->toJson(), expected);
}

// Each of the three tests runs once for each of the 23 cases, and caseName turns the case labels
// into the test names.
INSTANTIATE_TEST_SUITE_P(Table, EveryResource, testing::ValuesIn(everyClass()), caseName);

} // namespace
