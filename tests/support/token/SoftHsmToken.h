#pragma once

#include "TemporaryDirectory.h"

#include <string>
#include <vector>

namespace vantorel::testing {

// A SoftHSM2 token of its own for one test: a temporary directory with its own configuration
// (SOFTHSM2_CONF is set for this process while the object lives) and exactly one initialised
// token. Keys are made with the stock SoftHSM/OpenSC tools, so the code under test finds them
// as it would on a real token.
class SoftHsmToken {
public:
    explicit SoftHsmToken(std::string pin = "123456", std::string soPin = "12345678");
    ~SoftHsmToken();
    SoftHsmToken(const SoftHsmToken&) = delete;
    SoftHsmToken& operator=(const SoftHsmToken&) = delete;

    const std::string& pin() const;
    const std::string& soPin() const;
    const std::string& label() const;  // the token's label
    std::string dir() const;           // the temporary directory (configuration and token files)
    std::string configFile() const;    // the value of SOFTHSM2_CONF

    // A second initialised token in the same store, as if another device were plugged in.
    void initialiseAnotherToken(const std::string& label);

    // Key pair on the token; both halves carry label and id (hex, e.g. "01").
    void generateEcKey(const std::string& label, const std::string& curve = "prime256v1", const std::string& id = "01");
    void generateRsaKey(const std::string& label, int bits, const std::string& id);

    // Generic secret key (CKK_GENERIC_SECRET, sensitive, usable for C_Sign/C_Verify MACs).
    void importSecretKey(const std::string& label, const std::vector<unsigned char>& value, const std::string& id);

    // A second initialised token beside the first, in the same configuration and with the same
    // PINs, as a second device would be. The tools above work on the first token only.
    void addToken(const std::string& label) const;

    // PEM public key of the key pair with this label, for checking signatures with OpenSSL.
    std::string publicKeyPem(const std::string& label) const;

private:
    void runTokenTool(std::vector<std::string> arguments) const;

    std::string m_pin;
    std::string m_soPin;
    std::string m_label;
    TemporaryDirectory m_directory;
    std::string m_previousConfig;
    bool m_hadPreviousConfig = false;
};

}  // namespace vantorel::testing
