#include "EndpointTest.h"

#include <memory>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "api/EndpointOperation.h"
#include "api/LoginControllerApi.h"
#include "api/SignatureSessionControllerApi.h"
#include "api/UpdateControllerApi.h"

namespace orchestrator::api::testing {
namespace {

TEST_F(EndpointTest, JsonWithCharsetPassesAndAnEmptyObjectLeavesEveryFieldUnset)
{
    // json() sets the JSON Content-Type; it is replaced here by one with a charset parameter,
    // which still passes.
    ScriptedResponse ready = json(200, "{}");
    ready.headers = {{"Content-Type", "application/json;charset=UTF-8"}};
    server.script("GET", "/api/v1/signature-sessions/abc/ready-for-signing", {ready});

    const auto result = SignatureSessionControllerApi(client).readyForSigning("abc").get();

    // "{}" gives a non-null result whose fields are all unset.
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->idIsSet());
    EXPECT_FALSE(result->nameIsSet());
    EXPECT_FALSE(result->sessionIdIsSet());
}

TEST_F(EndpointTest, DocumentHashArrivesAsBase64Data)
{
    server.script("GET", "/api/v1/signature-sessions/abc/download-document",
                  {json(200, R"({"data":"3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})")});

    const auto hash = SignatureSessionControllerApi(client).downloadDocumentHash("abc").get();

    // The data is kept as the base64 text that arrived; it is not decoded.
    EXPECT_EQ(hash->getData(), "3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
}

// GET and POST are scripted on the same path, so the method selects the answer.
TEST_F(EndpointTest, AssertionParametersAndLoginTokenAreFilledFromTheAnswers)
{
    server.script("GET", "/api/v1/login",
                  {json(200, R"({"challenge":"Y2g","credentials":["a","b"],"origin":"https://rp.example/",)"
                             R"("rpId":"rp.example","uv":true})")});
    server.script("POST", "/api/v1/login", {json(200, R"({"token":"eyJ.t.s","email":"ana@example.org"})")});
    LoginControllerApi endpoint(client);

    const auto parameters = endpoint.getAssertionParameters("ana@example.org").get();
    const auto login = endpoint.login(std::make_shared<model::UserLoginRequest>()).get();

    EXPECT_EQ(parameters->getChallenge(), "Y2g");
    // A JSON array of strings becomes a vector in the same order, and a JSON true both marks uv as
    // set and sets its value.
    EXPECT_EQ(parameters->getCredentials(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parameters->getRpId(), "rp.example");
    EXPECT_TRUE(parameters->uvIsSet());
    EXPECT_TRUE(parameters->isUv());
    EXPECT_EQ(login->getToken(), "eyJ.t.s");
}

TEST_F(EndpointTest, UpdateAnswerWithoutUrlLeavesItUnsetAndEmpty)
{
    server.script("GET", "/api/update", {json(200, R"({"required":false})")});

    const auto update = UpdateControllerApi(client).updateUrl("vaduru", "1.4.1").get();

    ASSERT_TRUE(update);
    EXPECT_FALSE(update->urlIsSet());
    // An absent key leaves the field unset, and its getter then returns "".
    EXPECT_EQ(update->getUrl(), "");
}

TEST_F(EndpointTest, AnswerThatIsNotJsonFailsWithTheJsonParseError)
{
    // The JSON Content-Type passes the media check, so the body that is not JSON fails in parsing
    // and the parse error is passed on unchanged.
    server.script("GET", "/api/v1/signature-sessions/abc/download-document", {json(200, "hash: 3q2+7w==")});

    EXPECT_THROW(SignatureSessionControllerApi(client).downloadDocumentHash("abc").get(), web::json::json_exception);
}

// A 200 answer with valid JSON but no Content-Type ends in json_exception, not in the ApiException
// with code 500 that a text/plain answer gives.
TEST_F(EndpointTest, ResourceAnswerWithoutContentTypeFailsWithTheJsonParseError)
{
    ScriptedResponse created;
    created.status = 200;
    created.body = R"({"jwt":"j","sessionId":"s"})";
    server.script("POST", "/api/v1/signature-sessions", {created});

    EXPECT_THROW(SignatureSessionControllerApi(client)
                     .createSignatureSession(std::make_shared<model::CreateSignatureSessionRequest>())
                     .get(),
                 web::json::json_exception);
}

TEST_F(EndpointTest, CreatedSessionAndFoundSessionAreConverted)
{
    server.script("POST", "/api/v1/signature-sessions", {json(200, R"({"jwt":"j.w.t","sessionId":"s-1"})")});
    server.script("GET", "/api/v1/signature-sessions/s-1", {json(200, "{}")});
    server.script("GET", "/api/v1/signature-sessions/ready-for-location",
                  {json(200, R"({"id":7,"name":"contract.pdf","sessionId":"s-1"})")});
    SignatureSessionControllerApi endpoint(client);

    const auto created =
        endpoint.createSignatureSession(std::make_shared<model::CreateSignatureSessionRequest>()).get();
    // "{}" is enough for a non-null found session.
    const auto found = endpoint.findSignatureSession("s-1").get();
    const auto located = endpoint.getDocumentReadyForLocation().get();

    EXPECT_EQ(created->getJwt(), "j.w.t");
    EXPECT_EQ(created->getSessionId(), "s-1");
    EXPECT_TRUE(found);
    // The JSON number 7 is read as an integer id.
    EXPECT_EQ(located->getId(), 7);
    EXPECT_EQ(located->getName(), "contract.pdf");
}

TEST_F(EndpointTest, ListResultConvertsEveryElementInOrder)
{
    // The path is not one of the controllers' routes. EndpointOperation takes the controller name,
    // the operation name, the method and the path directly.
    server.script("GET", "/api/v1/hashes", {json(200, R"([{"data":"YQ=="},null,{"data":"Yg=="}])")});

    // application/xml is listed next to application/json, and the call succeeds, so one usable
    // produced type is enough.
    const auto list = EndpointOperation("HashControllerApi", "listHashes", "GET", "/api/v1/hashes")
                          .produces({"application/json", "application/xml"})
                          .callForList<model::BinaryResource>(client)
                          .get();

    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->getData(), "YQ==");
    // The null element becomes an object with no fields set, not a null pointer, and the list
    // keeps the answer's order and length.
    EXPECT_FALSE(list[1]->dataIsSet());
    EXPECT_EQ(list[2]->getData(), "Yg==");
}

TEST_F(EndpointTest, ListResultAnsweredWithAnObjectFailsWithTheJsonError)
{
    // A JSON object where an array is expected fails with json_exception.
    server.script("GET", "/api/v1/hashes", {json(200, R"({"data":"YQ=="})")});

    EXPECT_THROW(EndpointOperation("HashControllerApi", "listHashes", "GET", "/api/v1/hashes")
                     .callForList<model::BinaryResource>(client)
                     .get(),
                 web::json::json_exception);
}

// Producing only XML is refused with 400, and consuming only text/plain is refused with 415. Both
// refusals happen before any request is sent.
TEST_F(EndpointTest, UnusableMediaTypesAreRefusedBeforeSending)
{
    const ApiException produce = apiExceptionOf([&] {
        EndpointOperation("HashControllerApi", "listHashes", "GET", "/api/v1/hashes")
            .produces({"application/xml"})
            .callWithoutResult(client);
    });
    const ApiException consume = apiExceptionOf([&] {
        EndpointOperation("HashControllerApi", "putHash", "PUT", "/api/v1/hashes")
            .consumes({"text/plain"})
            .bodyParameter("hash", std::make_shared<model::BinaryResource>())
            .callWithoutResult(client);
    });

    EXPECT_EQ(produce.error_code().value(), 400);
    EXPECT_STREQ(produce.what(), "HashControllerApi->listHashes does not produce any supported media type");
    EXPECT_EQ(consume.error_code().value(), 415);
    EXPECT_STREQ(consume.what(), "HashControllerApi->putHash does not consume any supported media type");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(EndpointTest, MultipartBodyCarriesTheFieldsUnderTheParameterName)
{
    // 204 lets callWithoutResult finish without a body to convert.
    server.script("PUT", "/api/v1/hashes", {json(204, "")});
    auto hash = std::make_shared<model::BinaryResource>();
    hash->setData("YQ==");

    EndpointOperation("HashControllerApi", "putHash", "PUT", "/api/v1/hashes")
        .consumes({"multipart/form-data"})
        .bodyParameter("hash", hash)
        .callWithoutResult(client)
        .get();

    const RecordedRequest request = onlyRequest();
    // The Content-Type has to start with the multipart type and a boundary parameter; the boundary
    // value itself is not checked.
    EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_NE(request.body.find("Content-Disposition: form-data; name=\"hash.data\"\r\n\r\nYQ=="), std::string::npos);
}

TEST_F(EndpointTest, MultipartAnswerCannotBecomeAResource)
{
    // A 200 answer with no headers and no body.
    ScriptedResponse bare;
    bare.status = 200;
    server.script("GET", "/api/v1/hashes", {bare});

    const ApiException exception = apiExceptionOf([&] {
        EndpointOperation("HashControllerApi", "getHash", "GET", "/api/v1/hashes")
            .produces({"multipart/form-data"})
            .callForResource<model::BinaryResource>(client)
            .get();
    });

    // The message says "unsupported response type", unlike the "unexpected response type" of a
    // refused Content-Type, and it names only the operation.
    EXPECT_EQ(exception.error_code().value(), 500);
    EXPECT_STREQ(exception.what(), "error calling getHash: unsupported response type");
    // The produced type is sent as Accept unchanged.
    EXPECT_EQ(onlyRequest().header("Accept"), "multipart/form-data");
}

}  // namespace
}  // namespace orchestrator::api::testing
