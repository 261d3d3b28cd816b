// The application object as the token layer's log sink, writing into the run's log file.
#include "LogFile.h"
#include "vantorelsignerapp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantorel::testing::LogFile;
using vantorel::testing::Records;

// Levels 20 and 10 are expected to be dropped, 35 and 30 to be logged as (I), 40 as (W) and 50 as
// (E). A "%s" in the plain string variant stays literal text.
TEST_F(LogFile, TokenLayerLevels)
{
    VantorelVaduru& app = wxGetApp();
    app.log(20, std::string("below information"));
    app.log(10, std::string("trace at the default level"));
    app.log(35, std::string("between levels"));
    app.log(30, std::string("information"));
    app.log(40, std::string("warning 50%s kept"));
    app.log(50, std::string("error"));
    EXPECT_EQ(
        (std::vector<std::string>{"(I): between levels", "(I): information", "(W): warning 50%s kept", "(E): error"}),
        Records(lines()));
}

// Both the empty result and the 2048-character one are expected to be refused with the printbuf
// error. The 2047-character message fits and is written whole.
TEST_F(LogFile, FormattedVariant)
{
    VantorelVaduru& app = wxGetApp();
    app.log(30, "slot %lu, rv 0x%lx", 7ul, 0xA0ul);
    app.log(30, "%s", "");
    app.log(30, "%s", std::string(2048, 'x').c_str());
    app.log(30, "%s", std::string(2047, 'y').c_str());
    EXPECT_EQ((std::vector<std::string>{"(I): slot 7, rv 0xa0", "(E): log printbuf too small.",
                                        "(E): log printbuf too small.", "(I): " + std::string(2047, 'y')}),
              Records(lines()));
}

}  // namespace
