#include "MemoryBio.h"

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
