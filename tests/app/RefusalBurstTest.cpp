#include "RefusalBurst.h"

#include "LogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vantorel::testing::LogFile;
using vantorel::testing::Records;

class RefusalBurstTest : public LogFile {
protected:
    // The records that tell of refusals, with the refusals at the given seconds; the burst is
    // asked to log at each refusal and once more at the last second given.
    std::vector<std::string> refusalRecords(const std::vector<int>& seconds, int lookAt)
    {
        {
            RefusalBurst burst(5s, 60s);
            const RefusalBurst::Clock::time_point start{};
            for (const int second : seconds) {
                burst.Add("Link refused: it is not one line of text.", start + std::chrono::seconds(second));
                burst.LogIfEnded(start + std::chrono::seconds(second));
            }
            burst.LogIfEnded(start + std::chrono::seconds(lookAt));
        }
        return Records(lines());
    }
};

TEST_F(RefusalBurstTest, BurstIsLoggedOnceWhenItEnds)
{
    EXPECT_EQ(std::vector<std::string>{"(W): Link refused: it is not one line of text. 2 more peers were refused in "
                                       "the same burst."},
              refusalRecords({0, 1, 2}, 10));
}

// A refusal every four seconds never leaves five quiet seconds: once it was logged only when
// it stopped, now at least once a minute while it goes on.
TEST_F(RefusalBurstTest, SteadyTrickleIsLoggedWhileItGoesOn)
{
    std::vector<int> everyFourSeconds;
    for (int second = 0; second <= 128; second += 4) {
        everyFourSeconds.push_back(second);
    }
    // At 60 and at 124 seconds, each with the sixteen refusals of its minute; the last at the end.
    const std::vector<std::string> records = refusalRecords(everyFourSeconds, 128);
    ASSERT_EQ(3u, records.size());
    EXPECT_NE(std::string::npos, records[0].find("15 more peers")) << records[0];
    EXPECT_NE(std::string::npos, records[1].find("15 more peers")) << records[1];
}

}  // namespace
