/*
 * Reads one session document, nested down to the trust's organisation and projects and the
 * uploader's role, into the model resources and checks every level. It also checks how reads fail:
 * when one value deep in the tree has the wrong type, `fromJson` returns false at every enclosing
 * level, yet the fields around that value are still read. Later tests cover reading twice into the
 * same object, and the multipart form in which each set field becomes one part. In that form,
 * nested objects travel as JSON text. `toJson` should give back the input without unknown keys,
 * which are dropped on read.
 */
#include "ModelTestSupport.h"

#include "model/DocumentResource.h"
#include "model/FolderResource.h"
#include "model/OrganisationResource.h"
#include "model/ProjectResource.h"
#include "model/RoleResource.h"
#include "model/SignatureSessionResource.h"
#include "model/TrustResource.h"
#include "model/UserResource.h"

#include <gtest/gtest.h>

using namespace orchestrator::model;
using modeltest::json;
using modeltest::partNames;

namespace {

// A session as the service sends it, down to the trust's projects and the uploader's role.
const char* const SESSION_DOCUMENT = R"({
  "completed": false,
  "document": {
    "folder": {
      "id": 7,
      "name": "Contracts 2024",
      "project": {
        "folders": [{"id": 8, "name": "Archive"}, {"name": "Drafts"}],
        "id": 42,
        "name": "Harbour extension",
        "trust": {
          "id": 5000000000,
          "name": "Northern Trust",
          "organisation": {
            "address1": "Quay 1", "address2": "", "city": "Port", "country": "NO", "enabled": true,
            "id": 12, "locality": "Harbour", "name": "Port Authority", "postalCode": "9000",
            "registrationNumber": "NO-123"
          },
          "projects": [{"id": 43, "name": "Dredging"}]
        }
      }
    },
    "name": "contract.pdf",
    "uid": "doc-7f3a",
    "uploader": {
      "downloadedDesktopApplication": true, "email": "ada@example.org", "enabled": true, "name": "Ada",
      "organisation": {"id": 12, "name": "Port Authority"}, "readInstructions": true,
      "role": {"id": 2, "name": "Signer", "slug": "signer"}, "signedDocument": false,
      "telephone": "+47 555 0100", "uid": "user-1"
    }
  },
  "token": "session-token-1",
  "validated": true,
  "unknownKey": {"ignored": [1, 2, 3]}
})";

TEST(SignatureSessionTree, IsReadWholeFromOneDocument)
{
    // The static `ModelBase::fromJson` fills an existing shared object. So the session must be
    // created before it is read.
    auto session = std::make_shared<SignatureSessionResource>();
    ASSERT_TRUE(ModelBase::fromJson(json(SESSION_DOCUMENT), session));

    // The set flag records that the key was present, not that its value is true. `completed` is
    // false here and still counts as set.
    EXPECT_TRUE(session->completedIsSet());
    EXPECT_FALSE(session->isCompleted());
    EXPECT_TRUE(session->isValidated());
    EXPECT_EQ(session->getToken(), "session-token-1");

    const auto document = session->getDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getName(), "contract.pdf");
    EXPECT_EQ(document->getUid(), "doc-7f3a");

    const auto uploader = document->getUploader();
    ASSERT_NE(uploader, nullptr);
    EXPECT_EQ(uploader->getEmail(), "ada@example.org");
    EXPECT_TRUE(uploader->isDownloadedDesktopApplication());
    EXPECT_TRUE(uploader->isReadInstructions());
    EXPECT_TRUE(uploader->signedDocumentIsSet());
    EXPECT_FALSE(uploader->isSignedDocument());
    EXPECT_EQ(uploader->getTelephone(), "+47 555 0100");
    ASSERT_NE(uploader->getRole(), nullptr);
    EXPECT_EQ(uploader->getRole()->getSlug(), "signer");
    EXPECT_EQ(uploader->getOrganisation()->getId(), 12);

    const auto folder = document->getFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->getId(), 7);
    const auto project = folder->getProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->getId(), 42);
    ASSERT_EQ(project->getFolders().size(), 2u);
    EXPECT_EQ(project->getFolders()[0]->getName(), "Archive");
    // The project's folder list is built from its own JSON entries. It does not point back to the
    // folder object that holds the project.
    EXPECT_NE(project->getFolders()[0], folder);
    // The second list entry has no `id` and no `project` in the JSON, so both stay unset rather
    // than taking defaults.
    EXPECT_FALSE(project->getFolders()[1]->idIsSet());
    EXPECT_FALSE(project->getFolders()[1]->projectIsSet());

    const auto trust = project->getTrust();
    ASSERT_NE(trust, nullptr);
    // 5000000000 is beyond the 32-bit range, so the trust id has to be held as a 64-bit value to
    // come back intact.
    EXPECT_EQ(trust->getId(), 5000000000LL);
    const auto organisation = trust->getOrganisation();
    ASSERT_NE(organisation, nullptr);
    EXPECT_EQ(organisation->getRegistrationNumber(), "NO-123");
    // An empty string still marks `address2` as set, because presence is tracked apart from
    // content.
    EXPECT_TRUE(organisation->address2IsSet());
    EXPECT_TRUE(organisation->isEnabled());
    ASSERT_EQ(trust->getProjects().size(), 1u);
    EXPECT_EQ(trust->getProjects()[0]->getName(), "Dredging");
    // The trust's projects carry no `trust` key in the JSON, so no back-reference is built.
    EXPECT_FALSE(trust->getProjects()[0]->trustIsSet());

    // The expected output is the input minus `unknownKey`. That shows `toJson` writes back exactly
    // the known fields that were set.
    web::json::value expected = json(SESSION_DOCUMENT);
    expected.erase("unknownKey");
    EXPECT_EQ(session->toJson(), expected);
}

TEST(SignatureSessionTree, AFailureDeepDownFailsEveryEnclosingReadAndKeepsTheRest)
{
    web::json::value broken = json(SESSION_DOCUMENT);
    // The organisation id is replaced by the string "12" where a number is expected. This breaks a
    // value five objects deep.
    broken["document"]["folder"]["project"]["trust"]["organisation"]["id"] = web::json::value::string("12");

    SignatureSessionResource session;
    EXPECT_FALSE(session.fromJson(broken));
    // The chain has no null checks because a failed read still builds every intermediate object on
    // the way down.
    const auto trust = session.getDocument()->getFolder()->getProject()->getTrust();
    // The bad field is marked as set but keeps the default 0. Its sibling `city` and the trust's
    // other fields are still read.
    EXPECT_TRUE(trust->getOrganisation()->idIsSet());
    EXPECT_EQ(trust->getOrganisation()->getId(), 0);
    EXPECT_EQ(trust->getOrganisation()->getCity(), "Port");
    EXPECT_EQ(trust->getProjects().size(), 1u);
    EXPECT_EQ(session.getDocument()->getUploader()->getUid(), "user-1");
    EXPECT_TRUE(session.isValidated());

    FolderResource folder;
    // Each enclosing level's own `fromJson` reports the same deep failure. A project read from the
    // intact document succeeds, so the failure comes from the data and not from the types.
    EXPECT_FALSE(folder.fromJson(broken["document"]["folder"]));
    DocumentResource document;
    EXPECT_FALSE(document.fromJson(broken["document"]));
    ProjectResource project;
    EXPECT_TRUE(project.fromJson(json(SESSION_DOCUMENT)["document"]["folder"]["project"]));
}

TEST(SignatureSessionTree, AWrongTypeInsideAListElementFailsTheHolders)
{
    web::json::value broken = json(SESSION_DOCUMENT);
    // This time the wrong type sits inside a list element: the second folder's `name` becomes the
    // number 3.
    broken["document"]["folder"]["project"]["folders"][1]["name"] = web::json::value::number(3);
    SignatureSessionResource session;
    EXPECT_FALSE(session.fromJson(broken));
    const auto folders = session.getDocument()->getFolder()->getProject()->getFolders();
    ASSERT_EQ(folders.size(), 2u);
    // The element is kept in the list, with `name` marked as set but empty. Its holders up to the
    // session still return false.
    EXPECT_TRUE(folders[1]->nameIsSet());
    EXPECT_EQ(folders[1]->getName(), "");
}

TEST(SignatureSessionTree, ReadingReplacesNestedObjectsAndLeavesNullOnesAlone)
{
    SignatureSessionResource session;
    ASSERT_TRUE(session.fromJson(json(SESSION_DOCUMENT)));
    const auto firstDocument = session.getDocument();

    // A null `document` is skipped and leaves the earlier object in place. The read counts as a
    // success and still takes the new token.
    EXPECT_TRUE(session.fromJson(json(R"({"document": null, "token": "t2"})")));
    EXPECT_EQ(session.getDocument(), firstDocument);

    // A non-null object is read into a fresh instance that replaces the old one. The old document
    // keeps its name, and the new one has no folder, so nothing is merged.
    EXPECT_TRUE(session.fromJson(json(R"({"document": {"name": "other.pdf"}})")));
    EXPECT_NE(session.getDocument(), firstDocument);
    EXPECT_EQ(firstDocument->getName(), "contract.pdf");
    EXPECT_FALSE(session.getDocument()->folderIsSet());
}

TEST(SignatureSessionTree, WritesOnePartPerFieldWithTheSubtreeAsJson)
{
    SignatureSessionResource session;
    ASSERT_TRUE(session.fromJson(json(SESSION_DOCUMENT)));
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    // With an empty prefix, the part names are the bare field names. `unknownKey` was never
    // stored, so it yields no part.
    session.toMultipart(multipart, "");
    EXPECT_EQ(partNames(*multipart), (std::vector<std::string>{"completed", "document", "token", "validated"}));
    const auto documentPart = multipart->getContent("document");
    // Nested objects are written as JSON text with an `application/json` content type, while plain
    // fields carry no content type.
    EXPECT_EQ(documentPart->getContentType(), "application/json");
    EXPECT_EQ(multipart->getContent("token")->getContentType(), "");
    EXPECT_EQ(json(ModelBase::toString(documentPart)), json(SESSION_DOCUMENT)["document"]);

    SignatureSessionResource readBack;
    // The read must use the same prefix as the write to find the parts.
    EXPECT_TRUE(readBack.fromMultiPart(multipart, ""));
    EXPECT_EQ(readBack.toJson(), session.toJson());
}

TEST(SignatureSessionTree, TrustListsComeBackFromMultipart)
{
    TrustResource trust;
    ASSERT_TRUE(trust.fromJson(json(SESSION_DOCUMENT)["document"]["folder"]["project"]["trust"]));
    // An empty project is appended. The round trip below shows that an element with nothing set
    // still survives as a list entry.
    trust.getProjects().push_back(std::make_shared<ProjectResource>());
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    trust.toMultipart(multipart, "trust");

    TrustResource readBack;
    EXPECT_TRUE(readBack.fromMultiPart(multipart, "trust"));
    ASSERT_EQ(readBack.getProjects().size(), 2u);
    EXPECT_EQ(readBack.getProjects()[0]->getName(), "Dredging");
    EXPECT_EQ(readBack.toJson(), trust.toJson());
}

TEST(SignatureSessionTree, ANestedPartThatIsNotJsonIsReported)
{
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    multipart->add(ModelBase::toHttpContent("token", std::string("t"), ""));
    // The `document` part claims to be JSON but is not valid JSON. Parsing it throws
    // `json_exception` instead of making `fromMultiPart` return false.
    multipart->add(ModelBase::toHttpContent("document", std::string("{not json"), "application/json"));
    SignatureSessionResource session;
    EXPECT_THROW(session.fromMultiPart(multipart, ""), web::json::json_exception);
}

} // namespace
