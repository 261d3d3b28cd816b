#pragma once

#include "AttachedAuthenticator.h"
#include "SoftAuthenticator.h"
#include "webauthn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using vantorel::testing::Bytes;

// A caller-owned output buffer as the wrapper's callers keep one.
struct OutputBuffer {
    explicit OutputBuffer(std::size_t capacity) { reset(capacity); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void reset(std::size_t capacity)
    {
        storage.assign(capacity, 0);
        buffer = {capacity, storage.data()};
    }
    Bytes bytes() const { return Bytes(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(buffer.len)); }

    std::vector<std::uint8_t> storage;
    webauthn_buf buffer;
};

// An assertion request for one relying party, freed at the end of the test.
class AssertionRequest {
public:
    static const char* const RP_ID;
    static const char* const CLIENT_DATA;

    AssertionRequest();
    ~AssertionRequest();
    AssertionRequest(const AssertionRequest&) = delete;
    AssertionRequest& operator=(const AssertionRequest&) = delete;

    void allow(const Bytes& id);
    // webauthn_assert_get into buffers of 512 bytes (or the given capacities).
    int get(std::size_t authenticatorDataCapacity = 512, std::size_t signatureCapacity = 512,
            std::size_t credentialIdCapacity = 512);

    webauthn_assert record{};
    OutputBuffer authenticatorData{0};
    OutputBuffer signature{0};
    OutputBuffer credentialId{0};
};

// A credential request for one relying party and user, freed at the end of the test.
class CredentialRequest {
public:
    static const char* const RP_ID;
    static const char* const CLIENT_DATA;

    CredentialRequest();
    ~CredentialRequest();
    CredentialRequest(const CredentialRequest&) = delete;
    CredentialRequest& operator=(const CredentialRequest&) = delete;

    int make(std::size_t credentialIdCapacity = 512, std::size_t attestationCapacity = 1024);

    webauthn_credential record{};
    std::array<std::uint8_t, 16> userId{};
    OutputBuffer credentialId{0};
    OutputBuffer attestation{0};
};

// The wrapper's results on the software authenticators; libfido2 is initialised once.
class WebauthnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    std::vector<std::uint8_t> clientDataHash(const char* clientData) const;
};
