#include "MemoryBio.h"

#include "InputFile.h"

#include <cstdio>

namespace {

// A file BIO over a stdio stream of the bytes. OpenSSL's memory BIO reads lines otherwise than
// its file BIO: past a zero byte that begins a line, where the file BIO's line reading ends. The
// PEM and S/MIME readers and the signing of text read by lines, so a CA file, a signature or a
// document would say something else in memory than the file named.
BioPtr fileBioOver(std::vector<unsigned char>& bytes)
{
    // An empty vector may have no storage; a stream needs some, even of no length.
    static unsigned char nothing = 0;
    unsigned char* data = bytes.empty() ? &nothing : bytes.data();
    std::FILE* stream = fmemopen(data, bytes.size(), "r");
    if (stream == nullptr) {
        return nullptr;
    }
    BioPtr bio(BIO_new_fp(stream, BIO_CLOSE));
    if (!bio) {
        std::fclose(stream);
    }
    return bio;
}

}  // namespace

BioPtr readFileIntoMemoryBio(const char* what, const std::string& path, std::size_t maxSize,
                             std::vector<unsigned char>& bytes, std::string& failure)
{
    if (!bReadInputFile(what, path, maxSize, bytes, failure)) {
        return nullptr;
    }
    BioPtr bio = fileBioOver(bytes);
    if (!bio) {
        failure = std::string("Cannot read ") + what + " " + path + ": no memory buffer for it";
    }
    return bio;
}
