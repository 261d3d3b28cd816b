#include "MemoryBio.h"

#include "InputFile.h"

#include <climits>

BioPtr readOnlyMemoryBio(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() > INT_MAX) {
        return nullptr;
    }
    // An empty vector may have no storage, and OpenSSL refuses a null buffer.
    static const unsigned char nothing = 0;
    const unsigned char* data = bytes.empty() ? &nothing : bytes.data();
    return BioPtr(BIO_new_mem_buf(data, static_cast<int>(bytes.size())));
}

BioPtr readFileIntoMemoryBio(const char* what, const std::string& path, std::size_t maxSize,
                             std::vector<unsigned char>& bytes, std::string& failure)
{
    if (!bReadInputFile(what, path, maxSize, bytes, failure)) {
        return nullptr;
    }
    BioPtr bio = readOnlyMemoryBio(bytes);
    if (!bio) {
        failure = std::string("Cannot read ") + what + " " + path + ": no memory buffer for it";
    }
    return bio;
}
