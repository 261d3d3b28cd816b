/*
 * Runs the facade's calls in signing-session order against the fixture server's default answers,
 * then checks every recorded request. Also covers both shapes of the update answer and the
 * starting state of a newly built facade.
 */
#include "FacadeTest.h"

#include <wx/base64.h>

using SigningRoadTest = FacadeTest;

TEST_F(SigningRoadTest, WholeRoadRunsAgainstTheService)
{
    // Arbitrary signature bytes; the upload body must carry their Base64 text.
    const std::vector<unsigned char> signature = {0x30, 0x45, 0x02, 0x20, 0xFB, 0xFF, 0x3E, 0x02, 0x21, 0x00, 0xFF};

    EXPECT_EQ(api.GetUpdateUrl("vaduru", "1.4.1"), "");
    EXPECT_TRUE(api.AcceptForSigning(TOKEN));
    EXPECT_TRUE(api.VerifyDocumentReadyForSigning(TOKEN));
    const auto hash = api.GetDocumentHash(TOKEN);
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->size(), 32u);
    api.UploadDocumentSignature(TOKEN, signature);

    // Five calls must give exactly five requests, checked in order by method and target; the
    // update query carries appId and version as query parameters.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    const std::pair<std::string, std::string> expected[] = {
        {"GET", "/api/update?appId=vaduru&version=1.4.1"}, {"POST", sessionPath("accept")},
        {"GET", sessionPath("ready-for-signing")},         {"GET", sessionPath("download-document")},
        {"POST", sessionPath("upload-signature")},
    };
    for (std::size_t index = 0; index < requests.size(); ++index) {
        EXPECT_EQ(requests[index].method, expected[index].first);
        EXPECT_EQ(requests[index].target, expected[index].second);
    }
    // The signature goes up as a JSON object whose data member holds the Base64 of the bytes, sent
    // with a Content-Type that starts with application/json.
    const std::string encoded(wxBase64Encode(signature.data(), signature.size()).utf8_str());
    EXPECT_EQ(requests[4].body, "{\"data\":\"" + encoded + "\"}");
    EXPECT_EQ(requests[4].header("Content-Type").rfind("application/json", 0), 0u);
}

TEST_F(SigningRoadTest, UpdateQueryReturnsTheDownloadLinkOrNothing)
{
    server.script("GET", "/api/update",
                  {jsonAnswer("{\"url\":\"https://downloads.vantorel.com/vaduru-2.0.dmg\",\"required\":true}"),
                   jsonAnswer("{\"required\":false}")});

    // An answer with url yields that link; an answer without url yields an empty string, whatever
    // required says.
    EXPECT_EQ(api.GetUpdateUrl("vaduru", "1.4.1"), "https://downloads.vantorel.com/vaduru-2.0.dmg");
    EXPECT_EQ(api.GetUpdateUrl("vaduru", "1.4.1"), "");
}

TEST_F(SigningRoadTest, NewFacadeStartsOnTheDefaultServerAsTheEnroller)
{
    VantorelApiHelper fresh;

    // A fresh facade has no cookie and no authorization, and its default base URL starts with
    // https and has no trailing slash.
    EXPECT_EQ(fresh.cookie, "");
    EXPECT_EQ(fresh.authorization, "");
    EXPECT_EQ(std::string(VantorelApiHelper::DEFAULT_BASE_URL).rfind("https://", 0), 0u);
    EXPECT_NE(std::string(VantorelApiHelper::DEFAULT_BASE_URL).back(), '/');
}
