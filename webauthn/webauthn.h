/*
 * FIDO2 assertions and credentials on the authenticators that libfido2 reaches, behind a flat
 * C interface. Callers own every record and every output buffer; a record owns only the
 * libfido2 object in its handle. Every operation answers with a WEBAUTHN_ code (0 success),
 * the two base64url functions with 0 or -1.
 */
#ifndef VANTOREL_WEBAUTHN_H
#define VANTOREL_WEBAUTHN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct fido_assert;
struct fido_cred;

/* A caller-owned buffer: len is the capacity of ptr on input and the number of bytes written
 * on output, or the number of bytes needed when the buffer is too small. */
typedef struct webauthn_buf {
    size_t len;
    uint8_t* ptr;
} webauthn_buf;

/* An assertion request. The strings are borrowed: they stay alive and unchanged until the
 * last webauthn_assert_get on the record has returned. up and uv take libfido2's three
 * values: 0 omit, 1 false, 2 true. */
typedef struct webauthn_assert {
    uint8_t version;
    const char* rp_id;
    const char* client_data;
    int timeout_ms;
    const char* pin;
    int up;
    int uv;
    struct fido_assert* handle;
} webauthn_assert;

/* A credential request; the strings and user_id are borrowed as in webauthn_assert. */
typedef struct webauthn_credential {
    uint8_t version;
    const char* rp_id;
    const char* rp_name;
    const char* client_data;
    size_t user_id_len;
    const uint8_t* user_id;
    int timeout_ms;
    const char* pin;
    int uv;
    int rk;
    const char* user_name;
    const char* user_display_name;
    const char* user_icon;
    struct fido_cred* handle;
} webauthn_credential;

#define WEBAUTHN_OK 0
#define WEBAUTHN_ERR_ARG 1
#define WEBAUTHN_ERR_NOMEM 2
#define WEBAUTHN_ERR_FIDO 3
#define WEBAUTHN_ERR_NO_DEVICE 4
#define WEBAUTHN_ERR_NO_CREDENTIALS 5
#define WEBAUTHN_ERR_TIMEOUT 6
#define WEBAUTHN_ERR_BUFFER_TOO_SMALL 7
#define WEBAUTHN_ERR_PIN_REQUIRED 8
#define WEBAUTHN_ERR_PIN_NOT_SET 9
#define WEBAUTHN_ERR_VERSION 11
#define WEBAUTHN_ERR_EXCLUDED 12

/* Unpadded base64url (RFC 4648 section 5). *len: capacity in, characters written (without
 * the NUL) or the size needed including the NUL out. */
int webauthn_base64_url_encode(const void* data, size_t data_len, char* out, size_t* len);
/* Strict: any character outside the alphabet ("+", "/", NUL, and "=" other than the one or
 * two that complete the last group of four) or a text that is not a whole number of bytes
 * gives -1 with nothing written and *len 0. *len: capacity in, decoded length out (also when
 * the capacity is too small, with -1). */
int webauthn_base64_url_decode(const char* text, size_t text_len, uint8_t* out, size_t* len);

const char* webauthn_version(void);
int webauthn_init(void);
void webauthn_deinit(void);

int webauthn_assert_init(webauthn_assert* request);
int webauthn_assert_add_cred_id(webauthn_assert* request, const webauthn_buf* id);
int webauthn_assert_get(webauthn_assert* request, webauthn_buf* authenticator_data, webauthn_buf* signature,
                        webauthn_buf* credential_id);
int webauthn_assert_free(webauthn_assert* request);

int webauthn_credential_init(webauthn_credential* request);
int webauthn_credential_exclude_cred_id(webauthn_credential* request, const webauthn_buf* id);
int webauthn_credential_make(webauthn_credential* request, webauthn_buf* credential_id, webauthn_buf* attestation);
int webauthn_credential_free(webauthn_credential* request);

#ifdef __cplusplus
}
#endif

#endif
