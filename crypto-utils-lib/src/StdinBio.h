#pragma once

#include <openssl/bio.h>

// Text flag of the format argument of dup_bio_in.
constexpr int BIO_FORMAT_TEXT = 0x8000;

// A BIO over standard input that leaves it open when freed; in text mode when format carries
// BIO_FORMAT_TEXT. The caller frees the BIO.
BIO* dup_bio_in(int format);
