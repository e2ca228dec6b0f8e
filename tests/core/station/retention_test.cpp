// Retention: old days first, then the oldest files while the disk is short of space, never a
// file being written, and a clear "not enough" when the files that may go do not suffice.
#include <gtest/gtest.h>

#include "core/review/utc_time.h"
#include "core/station/retention.h"

namespace veltrano {
namespace {

const std::vector<KeptFile> kFiles = {
    {"2026/12/10/a_20261210_230000.b2", 400}, {"2026/12/10/a_20261210_230000.nme", 100},
    {"2026/12/15/a_20261215_120000.b2", 300}, {"2026/12/17/a_20261217_090000.b2", 200},
    {"2026/12/17/a_20261217_100000.b2", 50},
};
const int64_t kToday = DaysFromCivil(2026, 12, 17);

struct Case {
    const char* Name;
    RetentionLimits Limits;
    uint64_t Free;
    std::set<std::string> Writing;
    std::vector<std::string> Deleted;
    bool Enough;
};

class Retention : public testing::TestWithParam<Case> {};

TEST_P(Retention, ChoosesTheOldestOfItsOwnFiles) {
    const Case& c = GetParam();
    const RetentionChoice choice = ChooseDeletions(kFiles, c.Limits, c.Free, kToday, c.Writing);
    EXPECT_EQ(choice.Delete, c.Deleted);
    EXPECT_EQ(choice.Enough, c.Enough);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Retention,
    testing::Values(
        Case{"NoLimits", {}, 0, {}, {}, true},
        // Day folders strictly older than N days: the 15th is two days old and stays at 2.
        Case{"KeepDays",
             {2, std::nullopt},
             0,
             {},
             {"2026/12/10/a_20261210_230000.b2", "2026/12/10/a_20261210_230000.nme"},
             true},
        Case{"MinFreeOldestFirst",
             {std::nullopt, 1000},
             500,
             {},
             {"2026/12/10/a_20261210_230000.b2", "2026/12/10/a_20261210_230000.nme"},
             true},
        Case{"MinFreeAlreadyMet", {std::nullopt, 1000}, 1000, {}, {}, true},
        // The file being written stays even when everything else is not enough.
        Case{"NotEnoughKeepsTheFileWritten",
             {std::nullopt, 5000},
             0,
             {"2026/12/17/a_20261217_100000.b2"},
             {"2026/12/10/a_20261210_230000.b2", "2026/12/10/a_20261210_230000.nme",
              "2026/12/15/a_20261215_120000.b2", "2026/12/17/a_20261217_090000.b2"},
             false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.Name; });

TEST(KeptFileDay, ReadsOnlyTheStationsDatedFolders) {
    EXPECT_EQ(KeptFileDay("2026/12/17/a.b2"), kToday);
    EXPECT_FALSE(KeptFileDay("foreign.bin"));
    EXPECT_FALSE(KeptFileDay("2026/13/17/a.b2"));
    EXPECT_FALSE(KeptFileDay("20x6/12/17/a.b2"));
}

} // namespace
} // namespace veltrano
