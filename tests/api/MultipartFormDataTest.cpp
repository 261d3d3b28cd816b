// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "api/ApiException.h"
#include "model/HttpContent.h"
#include "model/JsonBody.h"
#include "model/MultipartFormData.h"

#include <cpprest/json.h>

#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

using orchestrator::api::ApiException;
using orchestrator::model::HttpContent;
using orchestrator::model::JsonBody;
using orchestrator::model::MultipartFormData;

namespace {

// An empty string leaves that header field absent, as the tests below show.
std::shared_ptr<HttpContent> makePart(const std::string& disposition, const std::string& name,
                                      const std::string& fileName, const std::string& contentType,
                                      const std::string& data)
{
    auto part = std::make_shared<HttpContent>();
    part->setContentDisposition(disposition);
    part->setName(name);
    part->setFileName(fileName);
    part->setContentType(contentType);
    part->setData(std::make_shared<std::istringstream>(data));
    return part;
}

std::string written(MultipartFormData& body)
{
    std::ostringstream out;
    body.writeTo(out);
    return out.str();
}

// A stream buffer that can be read but not positioned, like a pipe.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(std::string text)
        : m_text(std::move(text))
    {
        // m_text is filled before setg, so the get pointers point into storage this object owns.
        setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
    }

private:
    std::string m_text;
};

} // namespace

TEST(MultipartFormData, BodyWithoutPartsIsOnlyTheClosingDelimiter)
{
    MultipartFormData body("B");
    // Even with no parts, the output has the leading CRLF and the closing delimiter with its two
    // dashes.
    EXPECT_EQ(written(body), "\r\n--B--\r\n");
}

TEST(MultipartFormData, TextPartIsFramedByteForByte)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "token", "", "", "abc"));
    // Each part is CRLF, --boundary, CRLF, its header lines, a blank line and the data; the next
    // delimiter's leading CRLF ends the data.
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\nabc\r\n--B--\r\n");
}

TEST(MultipartFormData, FilePartCarriesFileNameAndContentTypeLine)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "doc", "a.pdf", "application/pdf", std::string("%PDF\0\r\n", 7)));
    // The file name and the Content-Type line appear only when set, and the embedded NUL shows
    // data is copied by length, not as a C string.
    EXPECT_EQ(written(body), "\r\n--B\r\n"
                             "Content-Disposition: form-data; name=\"doc\"; filename=\"a.pdf\"\r\n"
                             "Content-Type: application/pdf\r\n"
                             "\r\n" +
                                 std::string("%PDF\0\r\n", 7) + "\r\n--B--\r\n");
}

TEST(MultipartFormData, PartWithoutNameOrFileNameEndsTheDispositionLineAtOnce)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "", "", "", "x"));
    // With no name or file name, no "; name=" parameter is appended.
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--\r\n");
}

TEST(MultipartFormData, EmptyDispositionStillWritesTheDispositionLine)
{
    MultipartFormData body("B");
    body.add(makePart("", "", "", "", ""));
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: \r\n\r\n\r\n--B--\r\n");
}

// Both parts are written in insertion order, but a lookup by name returns the last one added.
TEST(MultipartFormData, DuplicateNamesAreWrittenInOrderAndTheLastIsLookedUp)
{
    MultipartFormData body("B");
    const auto first = makePart("form-data", "n", "", "", "1");
    const auto second = makePart("form-data", "n", "", "", "2");
    body.add(first);
    body.add(second);
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n1"
                             "\r\n--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n2"
                             "\r\n--B--\r\n");
    EXPECT_TRUE(body.hasContent("n"));
    EXPECT_EQ(body.getContent("n"), second);
}

TEST(MultipartFormData, UnknownNameIsNotFound)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "n", "", "", "1"));
    EXPECT_FALSE(body.hasContent("m"));
    EXPECT_EQ(body.getContent("m"), nullptr);
}

TEST(MultipartFormData, DataIsWrittenUnchangedEvenWhenItHoldsTheBoundary)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "n", "", "", "\r\n--B--\r\n"));
    // Data is not scanned or escaped, so only a boundary absent from the data keeps the parts
    // apart.
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n\r\n--B--\r\n\r\n--B--\r\n");
}

TEST(MultipartFormData, WritingTwiceGivesTheSameBytes)
{
    MultipartFormData body("B");
    body.add(makePart("form-data", "a", "", "", "first"));
    body.add(makePart("form-data", "b", "", "", "second"));
    const std::string once = written(body);
    // Identical output on a second write shows each part's data stream is rewound before use.
    EXPECT_EQ(written(body), once);
}

TEST(MultipartFormData, PartWithoutDataStreamIsWrittenWithEmptyData)
{
    MultipartFormData body("B");
    auto blank = std::make_shared<HttpContent>();
    blank->setContentDisposition("form-data");
    blank->setName("n");
    body.add(blank);
    // A part with no data stream is written like one with empty data.
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n\r\n--B--\r\n");
}

TEST(MultipartFormData, NullPartIsRefused)
{
    MultipartFormData body("B");
    EXPECT_THROW(body.add(nullptr), ApiException);
    // The refused part leaves nothing behind: the body still holds no parts.
    EXPECT_EQ(written(body), "\r\n--B--\r\n");
}

TEST(MultipartFormData, DataOfUnknownLengthIsALengthError)
{
    MultipartFormData body("B");
    auto part = makePart("form-data", "n", "", "", "");
    UnseekableBuffer buffer("abc");
    part->setData(std::make_shared<std::istream>(&buffer));
    body.add(part);
    std::ostringstream out;
    // The data stream cannot be positioned, so its length is unknown and writeTo throws
    // std::length_error.
    EXPECT_THROW(body.writeTo(out), std::length_error);
}

// field is the text expected somewhere in the error message, naming which header field was
// refused.
struct UnsafeHeaderField
{
    const char* title;
    const char* field;
    std::string name;
    std::string fileName;
    std::string disposition;
    std::string contentType;
};

std::ostream& operator<<(std::ostream& out, const UnsafeHeaderField& unsafe)
{
    return out << unsafe.title;
}

class MultipartUnsafeHeaderField : public testing::TestWithParam<UnsafeHeaderField>
{
};

TEST_P(MultipartUnsafeHeaderField, IsRefusedWith400BeforeAnyByteIsWritten)
{
    const UnsafeHeaderField& unsafe = GetParam();
    MultipartFormData body("B");
    // A valid part comes first, so an empty output proves every part is checked before any byte is
    // written.
    body.add(makePart("form-data", "ok", "", "", "first"));
    body.add(makePart(unsafe.disposition, unsafe.name, unsafe.fileName, unsafe.contentType, "x"));
    std::ostringstream out;
    try
    {
        body.writeTo(out);
        FAIL() << "written: " << out.str();
    }
    catch (const ApiException& e)
    {
        EXPECT_EQ(e.error_code().value(), 400);
        EXPECT_NE(std::string(e.what()).find(unsafe.field), std::string::npos) << e.what();
    }
    EXPECT_EQ(out.str(), "");
}

// Names and file names refuse double quotes, which would end their quoted strings; disposition and
// content type are shown refusing CR and LF.
INSTANTIATE_TEST_SUITE_P(
    Fields, MultipartUnsafeHeaderField,
    testing::Values(
        UnsafeHeaderField{"CR in part name", "part name", "a\rb", "", "form-data", ""},
        UnsafeHeaderField{"LF in part name", "part name", "a\nb", "", "form-data", ""},
        UnsafeHeaderField{"quote in part name", "part name", "a\"; filename=\"evil", "", "form-data", ""},
        UnsafeHeaderField{"CRLF in file name", "file name", "n", "x\r\nContent-Type: text/html", "form-data", ""},
        UnsafeHeaderField{"LF in file name", "file name", "n", "x\n", "form-data", ""},
        UnsafeHeaderField{"quote in file name", "file name", "n", "x\".pdf", "form-data", ""},
        UnsafeHeaderField{"CRLF in disposition", "content disposition", "n", "", "form-data\r\nX-Injected: 1", ""},
        UnsafeHeaderField{"LF in content type", "content type", "n", "", "form-data", "text/plain\nX-Injected: 1"}));

TEST(MultipartFormData, QuotesInContentTypeParametersAreKept)
{
    MultipartFormData body("B");
    // Quotes inside a content type's parameters are allowed, because that value is not written
    // inside quotes.
    body.add(makePart("form-data", "n", "", "text/plain; charset=\"utf-8\"", "x"));
    EXPECT_EQ(written(body), "\r\n--B\r\nContent-Disposition: form-data; name=\"n\"\r\n"
                             "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\nx\r\n--B--\r\n");
}

TEST(MultipartFormData, RandomBoundaryIsAFreshVersion4Uuid)
{
    // Lower-case hex with version digit 4 and a variant digit of 8, 9, a or b.
    const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    MultipartFormData first;
    MultipartFormData second;
    EXPECT_TRUE(std::regex_match(first.getBoundary(), uuid4)) << first.getBoundary();
    EXPECT_TRUE(std::regex_match(second.getBoundary(), uuid4)) << second.getBoundary();
    // Two instances get different boundaries, so the value is made fresh for each body.
    EXPECT_NE(first.getBoundary(), second.getBoundary());
}

TEST(HttpContent, StartsEmpty)
{
    const HttpContent part;
    EXPECT_EQ(part.getContentDisposition(), "");
    EXPECT_EQ(part.getName(), "");
    EXPECT_EQ(part.getFileName(), "");
    EXPECT_EQ(part.getContentType(), "");
    EXPECT_EQ(part.getData(), nullptr);
}

TEST(HttpContent, WriteToRewindsAndWritesOnlyTheData)
{
    auto part = makePart("form-data", "n", "f", "text/plain", "payload");
    std::ostringstream first;
    // writeTo writes only the data, never the part's headers, and rewinds first, so both outputs
    // match.
    part->writeTo(first);
    std::ostringstream second;
    part->writeTo(second);
    EXPECT_EQ(first.str(), "payload");
    EXPECT_EQ(second.str(), "payload");
}

TEST(HttpContent, WriteToWithoutDataWritesNothing)
{
    HttpContent part;
    std::ostringstream out;
    part.writeTo(out);
    EXPECT_EQ(out.str(), "");
    // With no data the stream is left untouched and still good.
    EXPECT_TRUE(out.good());
}

TEST(JsonBody, WritesTheSerialisationOnly)
{
    // A JSON null serialises as the four characters null.
    JsonBody nullBody{web::json::value::null()};
    std::ostringstream nullOut;
    nullBody.writeTo(nullOut);
    EXPECT_EQ(nullOut.str(), "null");

    web::json::value object = web::json::value::object();
    object["id"] = web::json::value::number(int64_t{42});
    object["name"] = web::json::value::string("\xC3\xA4");
    JsonBody objectBody{object};
    std::ostringstream objectOut;
    objectBody.writeTo(objectOut);
    EXPECT_EQ(objectOut.str(), "{\"id\":42,\"name\":\"\xC3\xA4\"}");
}
