/*
 * Checks the mapping between a curve family with a bit size and DER-encoded EC parameters.
 * bEcParamsFor builds the parameter bytes for a pair from SUPPORTED_CURVES, and
 * pcGetECCurveInfoFromAttribute reads such bytes back to a curve info record. Running the round
 * trip over the whole table ties the two directions together. The last two tests pin down the
 * pairs that must have no encoding, and the byte patterns that must resolve to the two Montgomery
 * info records or to nothing.
 */
#include "EcCurve.h"

#include "SupportedCurves.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the bytes by value so that a braced list can be passed straight in.
const mbedtls_ecp_curve_info* curveOf(Bytes ecParams)
{
    return pcGetECCurveInfoFromAttribute(ecParams);
}

TEST(EcParams, Secp256r1IsItsNamedCurveOidInDer)
{
    Bytes ecParams;
    ASSERT_TRUE(bEcParamsFor(ECC_SECP_R, 256, ecParams));
    EXPECT_EQ(ecParams, (Bytes{0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}));
}

TEST(EcParams, EverySupportedCurveReadsBackAsItsOwnGroup)
{
    for (const SupportedCurve& entry : SUPPORTED_CURVES) {
        Bytes ecParams;
        ASSERT_TRUE(bEcParamsFor(entry.curve, entry.bits, ecParams)) << entry.curve << "/" << entry.bits;
        const mbedtls_ecp_curve_info* info = pcGetECCurveInfoFromAttribute(ecParams);
        ASSERT_NE(info, nullptr) << entry.curve << "/" << entry.bits;
        EXPECT_EQ(info->grp_id, entry.group) << entry.curve << "/" << entry.bits;
    }
}

TEST(EcParams, PairsOutsideTheTableAndTheMontgomeryCurvesHaveNone)
{
    const std::pair<int, unsigned long> cases[] = {
        {ECC_SECP_R, 512},     {ECC_SECP_R, 0},     {ECC_BRAINPOOL, 521}, {ECC_SECP_K, 384},
        {ECC_CURVE25519, 255}, {ECC_CURVE25519, 0}, {ECC_CURVE448, 448},  {5, 256},
    };
    for (const auto& [curve, bits] : cases) {
        Bytes ecParams;
        // The cast lets an integer that names no enumerator, such as 5, reach the function.
        EXPECT_FALSE(bEcParamsFor(static_cast<EECCurve>(curve), bits, ecParams)) << curve << "/" << bits;
    }
}

TEST(CurveFromEcParams, RecognisesTheMontgomeryPatternsAndNothingElseOutsideMbedTlsOids)
{
    EXPECT_EQ(curveOf({0x06, 0x04, 0x00, 0x03, 0x65, 0x70}), &curve25519Info);
    EXPECT_EQ(curveOf({0x06, 0x04, 0x00, 0x03, 0x65, 0x71}), &curve448Info);
    EXPECT_STREQ(curve25519Info.name, "Curve25519");
    EXPECT_EQ(curve25519Info.grp_id, MBEDTLS_ECP_DP_CURVE25519);
    EXPECT_STREQ(curve448Info.name, "Curve448");
    EXPECT_EQ(curve448Info.grp_id, MBEDTLS_ECP_DP_CURVE448);

    EXPECT_EQ(curveOf({0x06, 0x03, 0x2B, 0x65, 0x70}), nullptr);  // Ed25519's OID
    // A tag and length with none of the value bytes gives no curve, and so does an empty input on
    // the next line.
    EXPECT_EQ(curveOf({0x06, 0x08}), nullptr);
    EXPECT_EQ(curveOf({}), nullptr);
    // A length that runs past the value is not read.
    EXPECT_EQ(curveOf({0x06, 0x09, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}), nullptr);
}

}  // namespace
