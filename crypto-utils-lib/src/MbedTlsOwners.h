#pragma once

#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>
#include <mbedtls/x509_csr.h>

// Owner of one mbed TLS object: initialised on construction, freed on every exit path. mbed TLS's
// free functions zero what they release, key material included. Big numbers have MbedtlsMpi.
template <typename Object, void (*Init)(Object*), void (*Free)(Object*)>
class MbedTlsOwner {
public:
    MbedTlsOwner() noexcept { Init(&m_object); }
    ~MbedTlsOwner() { Free(&m_object); }

    MbedTlsOwner(const MbedTlsOwner&) = delete;
    MbedTlsOwner& operator=(const MbedTlsOwner&) = delete;

    Object* get() noexcept { return &m_object; }

private:
    Object m_object;
};

using PkContext = MbedTlsOwner<mbedtls_pk_context, mbedtls_pk_init, mbedtls_pk_free>;
using CsrWriter = MbedTlsOwner<mbedtls_x509write_csr, mbedtls_x509write_csr_init, mbedtls_x509write_csr_free>;
// get() is the first certificate parsed; its raw length is 0 while the chain is empty.
using CertificateChain = MbedTlsOwner<mbedtls_x509_crt, mbedtls_x509_crt_init, mbedtls_x509_crt_free>;
// One PEM block as mbedtls_pem_read_buffer decodes it.
using PemBlock = MbedTlsOwner<mbedtls_pem_context, mbedtls_pem_init, mbedtls_pem_free>;
