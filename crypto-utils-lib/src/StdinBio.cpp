/*
 * Wraps standard input as an OpenSSL BIO.
 */
#include "StdinBio.h"

#include <cstdio>

BIO* dup_bio_in(int format)
{
    // Text mode is used only when the caller's format has the text flag.
    const int textMode = (format & BIO_FORMAT_TEXT) != 0 ? BIO_FP_TEXT : 0;
    return BIO_new_fp(stdin, BIO_NOCLOSE | textMode);
}
