// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "api/ApiException.h"

#include <memory>
#include <sstream>
#include <string>

using orchestrator::api::ApiException;

TEST(ApiException, CarriesCodeAndMessageExactly)
{
    // The codes span client errors, server errors and 799, outside the standard classes, showing
    // the integer is stored as given.
    for (const int code : {400, 404, 415, 500, 799})
    {
        const ApiException failure(code, "error calling login: Not Found");
        EXPECT_EQ(failure.error_code().value(), code);
        EXPECT_STREQ(failure.what(), "error calling login: Not Found");
    }
}

TEST(ApiException, WithoutContentYieldsNullAndNoHeaders)
{
    // The message-only form has no body, so getContent is null and the header map is empty.
    ApiException failure(400, "Cannot have body and form params");
    EXPECT_EQ(failure.getContent(), nullptr);
    EXPECT_TRUE(failure.getHeaders().empty());
}

TEST(ApiException, ContentStaysReadableWhenCaughtAsTheHttpException)
{
    try
    {
        throw ApiException(404, "error calling x: Not Found", std::make_shared<std::stringstream>("{\"e\":1}"));
    }
    catch (const web::http::http_exception& caught)
    {
        // ApiException derives from web::http::http_exception; the cast recovers the body from a
        // handler that only knows the base type.
        const auto* failure = dynamic_cast<const ApiException*>(&caught);
        ASSERT_NE(failure, nullptr);
        std::ostringstream body;
        body << failure->getContent()->rdbuf();
        EXPECT_EQ(body.str(), "{\"e\":1}");
    }
}

TEST(ApiException, HeaderTakingFormCopiesTheHeaders)
{
    std::map<std::string, std::string> headers{{"Retry-After", "5"}};
    ApiException failure(503, "busy", headers);
    // Changing the caller's map afterwards leaves the stored "5", so the constructor keeps its own
    // copy.
    headers["Retry-After"] = "9";
    EXPECT_EQ(failure.getHeaders().at("Retry-After"), "5");
    EXPECT_EQ(failure.getContent(), nullptr);
}
