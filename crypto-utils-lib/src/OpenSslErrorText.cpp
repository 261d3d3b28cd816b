#include "OpenSslErrorText.h"

#include <openssl/err.h>

std::string openSslErrorText(BIO* messages)
{
    if (messages == nullptr) {
        ERR_clear_error();
        return std::string();
    }
    ERR_print_errors(messages);
    char* data = nullptr;
    const long length = BIO_get_mem_data(messages, &data);
    return length > 0 && data != nullptr ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}
