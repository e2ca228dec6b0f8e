// The signal-to-noise strip fed through the main window's dispatcher shows the GSV cycle that
// has just completed, never a list the next cycle has begun to overwrite.
#include <gtest/gtest.h>

#include <string>

#include "gui/app/veltrano.h"
#include "gui/panels/snr_form.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

class SnrStripTest : public testing::TestWithParam<const char*> {};

TEST_P(SnrStripTest, ShowsTheCompletedCycle) {
    Veltrano owner;
    owner.MainForm->SNRCheckBox->setChecked(true);
    const std::vector<uint8_t> log =
        test::ReadBytes(std::string(VELTRANO_TEST_DATA) + "/nmea-logs/" + GetParam());
    ASSERT_FALSE(log.empty());
    test::Dispatch(owner, kProtocolNmea, std::string(log.begin(), log.end()));
    const SatelliteList& sky = owner.Pipe.Sky();
    ASSERT_GT(sky.SnapshotCount, 0);
    TSNRForm expected(owner);
    expected.ClearSnrPanel();
    expected.RedrawSnr(sky.Snapshot.data(), sky.SnapshotCount);
    EXPECT_EQ(owner.SNRForm->Bitmap(), expected.Bitmap());
}

// Logs whose cycles are long enough that the next one overwrote the first entries.
INSTANTIATE_TEST_SUITE_P(RealLogs, SnrStripTest,
                         testing::Values("ublox-neo-m9n-nmea.log", "ublox-zed-f9p-nmea.log",
                                         "ublox-lea-5h.log"));

} // namespace
} // namespace veltrano
