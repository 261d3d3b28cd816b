/*
 * Tests behaviour shared by the model resources. It covers how fromJson treats absent, null and
 * wrongly typed keys, how nested and list fields are read, and how each field's set flag decides
 * what toJson writes. It also covers how resources and ModelBase's template helpers write and read
 * multipart parts. Resources are built through Factory closures, so one parameterised test runs
 * over many classes. KeyCase rows hold the document to read and the toJson text expected back.
 * Most checks compare toJson with a parsed document, so a key present in the output stands for a
 * raised flag.
 */
#include "ModelTestSupport.h"

#include "model/BinaryResource.h"
#include "model/FIDO2ParametersResource.h"
#include "model/FolderResource.h"
#include "model/OrganisationResource.h"
#include "model/PaginationResourceUserResource.h"
#include "model/ProjectResource.h"
#include "model/RoleResource.h"
#include "model/TrustResource.h"
#include "model/UpdateResource.h"
#include "model/UserResource.h"
#include "model/UserSignatureCertificateRequest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orchestrator::model;
using modeltest::json;
using modeltest::partNames;

namespace {

using Factory = std::function<std::shared_ptr<ModelBase>()>;

// Wraps make_shared<R> as a Factory, so each table row builds a fresh resource of its own class
// for every test run.
template <typename R>
Factory make()
{
    return [] { return std::make_shared<R>(); };
}

// A resource class, one of its keys and a JSON document over that key.
struct KeyCase
{
    // Also serves as the gtest case name through caseName, so it must be unique within a suite and
    // use only letters, digits and underscores.
    std::string label;
    Factory factory;
    std::string document;
    // The toJson result as JSON text. It is empty in AbsentAndNullKeys rows, which compare against
    // the first read instead.
    std::string expected;
    // The fromJson result expected; only ListElements reads it, and the default true fits the
    // other rows.
    bool ok = true;
};

// Lets gtest print a failing row as its label and document instead of raw object bytes.
void PrintTo(const KeyCase& sample, std::ostream* out)
{
    *out << sample.label << ": " << sample.document;
}

std::string caseName(const testing::TestParamInfo<KeyCase>& info)
{
    return info.param.label;
}

class AbsentAndNullKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(AbsentAndNullKeys, KeepTheFieldAndItsFlag)
{
    // Reads the one-key document, then feeds the same key as null, then an empty object, then a
    // top-level array. Each call must return true and leave toJson unchanged, so none of them
    // clears the value or its flag.
    const auto resource = GetParam().factory();
    ASSERT_TRUE(resource->fromJson(json(GetParam().document)));
    const web::json::value before = resource->toJson();
    ASSERT_EQ(before.size(), 1u);
    // The key is taken from the output rather than the row, so a row only needs a document with
    // exactly one key.
    const std::string key = before.as_object().begin()->first;

    web::json::value nullKey = web::json::value::object();
    nullKey[key] = web::json::value::null();
    EXPECT_TRUE(resource->fromJson(nullKey));
    EXPECT_EQ(resource->toJson(), before);
    EXPECT_TRUE(resource->fromJson(web::json::value::object()));
    EXPECT_EQ(resource->toJson(), before);
    // A top-level array is not an object, yet fromJson returns true and changes nothing.
    EXPECT_TRUE(resource->fromJson(json("[1, 2]")));
    EXPECT_EQ(resource->toJson(), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFieldKind, AbsentAndNullKeys,
    testing::Values(KeyCase{"text", make<UserResource>(), R"({"email": "a@example.org"})", ""},
                    KeyCase{"boolean", make<UserResource>(), R"({"enabled": true})", ""},
                    KeyCase{"int32", make<PaginationResourceUserResource>(), R"({"pageSize": 20})", ""},
                    KeyCase{"int64", make<RoleResource>(), R"({"id": 7})", ""},
                    KeyCase{"nested", make<UserResource>(), R"({"role": {"slug": "admin"}})", ""},
                    KeyCase{"textList", make<FIDO2ParametersResource>(), R"({"credentials": ["a"]})", ""},
                    KeyCase{"resourceList", make<PaginationResourceUserResource>(), R"({"data": [{"uid": "u1"}]})",
                            ""}),
    caseName);

class WrongType : public testing::TestWithParam<KeyCase>
{
};

// The document holds a wrongly typed key beside a good one: the fallback is stored, its flag
// raised, the good key still read, and the result is false.
TEST_P(WrongType, StoresTheFallbackRaisesTheFlagAndFails)
{
    const auto resource = GetParam().factory();
    EXPECT_FALSE(resource->fromJson(json(GetParam().document)));
    EXPECT_EQ(resource->toJson(), json(GetParam().expected));
}

// Fallbacks are an empty string, false, 0 and an empty list. int32 refuses text, fractions and
// values above its maximum, and int64 refuses text and values above its own. The last row shows
// that a wrong type inside a list element also makes the outer call fail.
INSTANTIATE_TEST_SUITE_P(
    EveryFieldKind, WrongType,
    testing::Values(
        KeyCase{"textGivenNumber", make<UserResource>(), R"({"email": 5, "uid": "u1"})",
                R"({"email": "", "uid": "u1"})"},
        KeyCase{"booleanGivenText", make<UserResource>(), R"({"enabled": "yes", "uid": "u1"})",
                R"({"enabled": false, "uid": "u1"})"},
        KeyCase{"int32GivenText", make<PaginationResourceUserResource>(), R"({"pageNumber": "3", "pageSize": 20})",
                R"({"pageNumber": 0, "pageSize": 20})"},
        KeyCase{"int32GivenFraction", make<PaginationResourceUserResource>(), R"({"pageNumber": 3.5, "pageSize": 20})",
                R"({"pageNumber": 0, "pageSize": 20})"},
        KeyCase{"int32BeyondRange", make<PaginationResourceUserResource>(),
                R"({"pageNumber": 4294967301, "pageSize": 20})", R"({"pageNumber": 0, "pageSize": 20})"},
        KeyCase{"int64GivenText", make<RoleResource>(), R"({"id": "7", "name": "n"})", R"({"id": 0, "name": "n"})"},
        KeyCase{"int64BeyondRange", make<OrganisationResource>(), R"({"id": 18446744073709551615, "city": "c"})",
                R"({"id": 0, "city": "c"})"},
        KeyCase{"textListGivenText", make<FIDO2ParametersResource>(), R"({"credentials": "a", "rpId": "r"})",
                R"({"credentials": [], "rpId": "r"})"},
        KeyCase{"resourceListGivenObject", make<TrustResource>(), R"({"projects": {}, "name": "t"})",
                R"({"projects": [], "name": "t"})"},
        KeyCase{"wrongTypeDeepInAList", make<PaginationResourceUserResource>(),
                R"({"data": [{"email": 5}], "pageSize": 20})", R"({"data": [{"email": ""}], "pageSize": 20})"}),
    caseName);

// A wrong type replaces a list set earlier with an empty one and keeps the flag raised. A later
// good array replaces the list wholly rather than appending to it.
TEST(WrongType, ReplacesAListThatWasSetBefore)
{
    FIDO2ParametersResource parameters;
    parameters.setCredentials({"a", "b"});
    EXPECT_FALSE(parameters.fromJson(json(R"({"credentials": 7})")));
    EXPECT_TRUE(parameters.getCredentials().empty());
    EXPECT_TRUE(parameters.credentialsIsSet());
    EXPECT_TRUE(parameters.fromJson(json(R"({"credentials": ["c"]})")));
    EXPECT_EQ(parameters.getCredentials(), std::vector<std::string>{"c"});
}

class NestedNonObject : public testing::TestWithParam<std::string>
{
};

// Every value, even an empty object, replaces the earlier organisation with a new resource whose
// toJson is empty. fromJson still returns true and the flag stays raised.
TEST_P(NestedNonObject, GivesANewResourceWithNoFieldSet)
{
    UserResource user;
    const auto earlier = std::make_shared<OrganisationResource>();
    user.setOrganisation(earlier);
    web::json::value document = web::json::value::object();
    document["organisation"] = json(GetParam());
    EXPECT_TRUE(user.fromJson(document));
    ASSERT_NE(user.getOrganisation(), nullptr);
    EXPECT_NE(user.getOrganisation(), earlier);
    EXPECT_TRUE(user.organisationIsSet());
    EXPECT_EQ(user.getOrganisation()->toJson(), web::json::value::object());
}

INSTANTIATE_TEST_SUITE_P(Table, NestedNonObject, testing::Values("\"text\"", "7", "true", "[1]", "{}"));

class ListElements : public testing::TestWithParam<KeyCase>
{
};

TEST_P(ListElements, AreAppendedWhateverTheirType)
{
    const auto resource = GetParam().factory();
    EXPECT_EQ(resource->fromJson(json(GetParam().document)), GetParam().ok);
    EXPECT_EQ(resource->toJson(), json(GetParam().expected));
}

// Resource lists append one element per entry, so null and 7 become empty resources and the call
// still succeeds. Text lists keep order, put an empty string where an entry is not text, and
// return false.
INSTANTIATE_TEST_SUITE_P(
    Table, ListElements,
    testing::Values(KeyCase{"resourcesFromNullAndNumber", make<PaginationResourceUserResource>(),
                            R"({"data": [null, 7, {"uid": "u"}]})", R"({"data": [{}, {}, {"uid": "u"}]})"},
                    KeyCase{"emptyResourceArray", make<PaginationResourceUserResource>(), R"({"data": []})",
                            R"({"data": []})"},
                    KeyCase{"textsInOrder", make<FIDO2ParametersResource>(), R"({"credentials": ["a", "b"]})",
                            R"({"credentials": ["a", "b"]})"},
                    KeyCase{"textAmongNumberFails", make<FIDO2ParametersResource>(),
                            R"({"credentials": ["a", 5, "b"]})", R"({"credentials": ["a", "", "b"]})", false},
                    KeyCase{"textAmongNullFails", make<FIDO2ParametersResource>(), R"({"credentials": [null, "b"]})",
                            R"({"credentials": ["", "b"]})", false}),
    caseName);

// The prefix given to toMultipart and fromMultiPart, and the single part name it must produce.
struct PrefixCase
{
    std::string prefix;
    std::string partName;
};

void PrintTo(const PrefixCase& sample, std::ostream* out)
{
    *out << '"' << sample.prefix << '"';
}

class MultipartPrefix : public testing::TestWithParam<PrefixCase>
{
};

// A prefix gets one dot before the key unless it already ends with one, and an empty prefix leaves
// the bare key; "signature" and "signature." both give "signature.data". The part is form-data
// with no content type, and reading back with the same prefix restores the data.
TEST_P(MultipartPrefix, IsJoinedToTheKeyByExactlyOneDot)
{
    BinaryResource binary;
    binary.setData("c2ln");
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    binary.toMultipart(multipart, GetParam().prefix);
    EXPECT_EQ(partNames(*multipart), std::vector<std::string>{GetParam().partName});
    const auto part = multipart->getContent(GetParam().partName);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentDisposition(), "form-data");
    EXPECT_EQ(part->getContentType(), "");

    BinaryResource readBack;
    EXPECT_TRUE(readBack.fromMultiPart(multipart, GetParam().prefix));
    EXPECT_EQ(readBack.getData(), "c2ln");
}

INSTANTIATE_TEST_SUITE_P(Table, MultipartPrefix,
                         testing::Values(PrefixCase{"", "data"}, PrefixCase{"signature", "signature.data"},
                                         PrefixCase{"signature.", "signature.data"},
                                         PrefixCase{"outer.inner", "outer.inner.data"}));

// unsetRequired lowers only the flag: isRequired still answers true, but toJson leaves required
// out while url stays in.
TEST(Flags, UnsetKeepsTheValueAndLeavesTheKeyOut)
{
    UpdateResource update;
    EXPECT_EQ(update.toJson(), web::json::value::object());
    update.setUrl("https://example.org/new");
    update.setRequired(true);
    update.unsetRequired();
    EXPECT_TRUE(update.isRequired());
    EXPECT_FALSE(update.requiredIsSet());
    EXPECT_EQ(update.toJson(), json(R"({"url": "https://example.org/new"})"));
    EXPECT_FALSE(update.isSet());
}

// getData hands back the stored list itself, so pushing through it changes the list but not the
// flag. toJson omits data until setData raises the flag.
TEST(Flags, EditingAListThroughItsGetterLeavesTheFlagAlone)
{
    PaginationResourceUserResource page;
    page.getData().push_back(std::make_shared<UserResource>());
    EXPECT_FALSE(page.dataIsSet());
    EXPECT_EQ(page.toJson(), web::json::value::object());
    page.setData(page.getData());
    EXPECT_EQ(page.getData().size(), 1u);
    EXPECT_EQ(page.toJson(), json(R"({"data": [{}]})"));
}

// A null organisation still counts as set. JSON gets null, while toMultipart adds no
// "organisation" part, only a blank unnamed part without data, written with an empty
// Content-Disposition and an empty body.
TEST(Flags, ANullNestedResourceIsWrittenAsJsonNullAndABlankPart)
{
    UserResource user;
    user.setOrganisation(nullptr);
    EXPECT_EQ(user.toJson(), json(R"({"organisation": null})"));
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    user.toMultipart(multipart, "");
    EXPECT_FALSE(multipart->hasContent("organisation"));
    const auto blank = multipart->getContent("");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getData(), nullptr);
    std::ostringstream body;
    multipart->writeTo(body);
    EXPECT_EQ(body.str(), "\r\n--boundary\r\nContent-Disposition: \r\n\r\n\r\n--boundary--\r\n");
}

// Null entries keep their place in resource lists and are written as null beside the filled
// entries.
TEST(Flags, NullListEntriesAreWrittenAsJsonNull)
{
    ProjectResource project;
    auto named = std::make_shared<FolderResource>();
    named->setName("inbox");
    project.setFolders({nullptr, named});
    EXPECT_EQ(project.toJson(), json(R"({"folders": [null, {"name": "inbox"}]})"));

    PaginationResourceUserResource page;
    page.setData({nullptr});
    EXPECT_EQ(page.toJson(), json(R"({"data": [null]})"));
}

// With a null part, fromHttpContent returns false and leaves the target untouched, whether it is a
// null pointer or a filled list.
TEST(TemplateMembers, AMissingPartReadsNothing)
{
    std::shared_ptr<RoleResource> role;
    EXPECT_FALSE(ModelBase::fromHttpContent(nullptr, role));
    EXPECT_EQ(role, nullptr);

    std::vector<std::string> texts{"kept"};
    EXPECT_FALSE(ModelBase::fromHttpContent(nullptr, texts));
    EXPECT_EQ(texts, std::vector<std::string>{"kept"});
}

// A null resource pointer gives a non-null part whose attributes are all empty and whose data is
// null; the name and type passed in are dropped.
TEST(TemplateMembers, ANullResourceGivesABlankPart)
{
    const auto part = ModelBase::toHttpContent("role", std::shared_ptr<RoleResource>(), "application/json");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), "");
    EXPECT_EQ(part->getContentDisposition(), "");
    EXPECT_EQ(part->getContentType(), "");
    EXPECT_EQ(part->getData(), nullptr);
}

// A list goes into its part as JSON array text and comes back by parsing it; the prefix
// "parameters" gives part names such as "parameters.credentials".
TEST(Multipart, ListsAreReadBackFromTheirJsonArrayText)
{
    FIDO2ParametersResource parameters;
    parameters.setCredentials({"a", "b"});
    parameters.setUv(true);
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    parameters.toMultipart(multipart, "parameters");
    EXPECT_EQ(ModelBase::toString(multipart->getContent("parameters.credentials")), R"(["a","b"])");

    FIDO2ParametersResource readBack;
    EXPECT_TRUE(readBack.fromMultiPart(multipart, "parameters"));
    EXPECT_EQ(readBack.getCredentials(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(readBack.isUv());
    EXPECT_TRUE(readBack.uvIsSet());
}

// The unreadable pageNumber part makes the call return false but still raises that flag, and the
// pageSize part beside it is read.
TEST(Multipart, AWronglyTypedPartFailsWhileTheOthersAreRead)
{
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    multipart->add(ModelBase::toHttpContent("pageNumber", std::string("many"), ""));
    multipart->add(ModelBase::toHttpContent("pageSize", std::string("20"), ""));
    PaginationResourceUserResource page;
    EXPECT_FALSE(page.fromMultiPart(multipart, ""));
    EXPECT_TRUE(page.pageNumberIsSet());
    EXPECT_EQ(page.getPageSize(), 20);
}

// A null multipart throws std::invalid_argument in both directions rather than being skipped.
TEST(Multipart, NeedsABody)
{
    UserSignatureCertificateRequest request;
    request.setEmail("a@example.org");
    EXPECT_THROW(request.toMultipart(nullptr, "x"), std::invalid_argument);
    EXPECT_THROW(request.fromMultiPart(nullptr, "x"), std::invalid_argument);
}

} // namespace
