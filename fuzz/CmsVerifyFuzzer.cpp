// A CMS signature as a user verifies it: a CA file, the signed data for a detached signature and
// the signature file (DER, or S/MIME), each handed to rvCMSVerify as a file. Whatever the bytes:
// the answer is success or failure, a failure says why, a success leaves the caller's error text
// alone and has a signer, every signer summary holds, and nothing is left allocated.
//
// Input: one byte of options (bit 0 binary, bit 1 accept a self-signed signer), then the CA file
// and the data file, each as a two-byte big-endian length and its bytes, then the signature.
#include "FuzzInput.h"
#include "MemoryFile.h"
#include "SilentLogTarget.h"
#include "SummaryChecks.h"
#include "cryptoutils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t BINARY = 0x01;
constexpr std::uint8_t ACCEPT_SELF_SIGNED = 0x02;

std::string lengthPrefixed(fuzz::FuzzInput& input)
{
    const std::size_t high = input.byte();
    const std::size_t length = (high << 8) | input.byte();
    return input.bytes(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::uint8_t options = input.byte();
    const fuzz::MemoryFile caFile(lengthPrefixed(input));
    const fuzz::MemoryFile dataFile(lengthPrefixed(input));
    const fuzz::MemoryFile signatureFile(input.rest());

    fuzz::SilentLogTarget log;
    CCryptoUtils crypto(&log);
    std::string err;
    std::vector<CCertificate> signers;
    const CK_RV rv = crypto.rvCMSVerify(err, caFile.path(), signatureFile.path(), dataFile.path(), signers,
                                        (options & BINARY) != 0, (options & ACCEPT_SELF_SIGNED) != 0);
    fuzz::check(rv == CKR_OK || rv == CKR_FUNCTION_FAILED);
    fuzz::check(rv == CKR_OK ? err.empty() && !signers.empty() : !err.empty());
    for (const CCertificate& signer : signers) {
        fuzz::checkSummary(signer);
    }
    return 0;
}
