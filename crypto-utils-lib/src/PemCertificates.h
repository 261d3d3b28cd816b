#pragma once

#include <openssl/bio.h>
#include <openssl/x509.h>

// Reads every certificate of a PEM file onto *certificates (a new stack when *certificates is
// null), in file order. The file is read as bReadInputFile reads it, as a regular file of at
// most MAX_CA_FILE_SIZE bytes (it may be a bundle); 0 when it cannot be. 1 when the stack then
// holds at least one certificate; otherwise 0, the stack is freed and set to null, and the
// failure is described on messages.
int load_certs(BIO* messages, const char* file, STACK_OF(X509) * *certificates);
