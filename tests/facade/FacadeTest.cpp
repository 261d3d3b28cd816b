#include "FacadeTest.h"

const std::string FacadeTest::TOKEN = "a8f2c1d0-session";
const std::string FacadeTest::BEARER = "Bearer eyJhbGciOiJFUzI1NiJ9.eyJzdWIiOiJ0ZXN0In0.c2lnbmF0dXJl";

FacadeTest::FacadeTest()
{
    api.SetBaseURL(server.baseUrl());
    api.authorization = BEARER;
}

std::string FacadeTest::sessionPath(const std::string& operation)
{
    return "/api/v1/signature-sessions/" + TOKEN + "/" + operation;
}

vantorel::testing::ScriptedResponse FacadeTest::jsonAnswer(const std::string& body)
{
    vantorel::testing::ScriptedResponse answer;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = body;
    return answer;
}

vantorel::testing::ScriptedResponse FacadeTest::failure(int status, const std::string& reason)
{
    vantorel::testing::ScriptedResponse answer = jsonAnswer("{}");
    answer.status = status;
    answer.reason = reason;
    return answer;
}

std::vector<RoadOperation> FacadeTest::roadOperations()
{
    return {
        {"GetUpdateUrl", "GET", "/api/update",
         [](VantorelApiHelper& facade) { facade.GetUpdateUrl("vaduru", "1.4.1"); }},
        {"AcceptForSigning", "POST", sessionPath("accept"),
         [](VantorelApiHelper& facade) { facade.AcceptForSigning(TOKEN); }},
        {"VerifyDocumentReadyForSigning", "GET", sessionPath("ready-for-signing"),
         [](VantorelApiHelper& facade) { facade.VerifyDocumentReadyForSigning(TOKEN); }},
        {"GetDocumentHash", "GET", sessionPath("download-document"),
         [](VantorelApiHelper& facade) { facade.GetDocumentHash(TOKEN); }},
        {"UploadDocumentSignature", "POST", sessionPath("upload-signature"),
         [](VantorelApiHelper& facade) {
             facade.UploadDocumentSignature(TOKEN, {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02});
         }},
    };
}
