#pragma once

#include <mbedtls/bignum.h>

// Owner of one mbed TLS big number: initialised on construction, freed (and zeroed) on destruction.
class MbedtlsMpi {
public:
    MbedtlsMpi() noexcept { mbedtls_mpi_init(&m_value); }
    ~MbedtlsMpi() { mbedtls_mpi_free(&m_value); }

    MbedtlsMpi(const MbedtlsMpi&) = delete;
    MbedtlsMpi& operator=(const MbedtlsMpi&) = delete;

    mbedtls_mpi* get() noexcept { return &m_value; }

private:
    mbedtls_mpi m_value;
};
