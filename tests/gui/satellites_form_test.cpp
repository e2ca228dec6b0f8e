// The PVT status panel: BINR flags and satellite lists with the red rejected numbers placed
// after the used ones, and the NMEA status line with the base line it feeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/protocols/binr_encoder.h"
#include "core/protocols/frame_builder.h"
#include "gui/app/veltrano.h"
#include "gui/panels/satellites_form.h"
#include "gui_test_support.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

// Converts to std::string so EXPECT_EQ can compare against plain string literals and print both
// sides on failure.
std::string Text(const QLabel* l) {
    return l->text().toStdString();
}

// The frame is the id byte followed by the body, and StoreMessage must answer with that same id;
// ASSERT_EQ here ends only this helper, not the calling test.
void StoreBinr(BinrDecoder& d, uint8_t id, const Bytes& body) {
    Bytes frame = {id};
    frame.insert(frame.end(), body.begin(), body.end());
    ASSERT_EQ(d.StoreMessage(frame.data(), frame.size()), id);
}

// One sentence through the main window's dispatcher.
void FeedNmea(Veltrano& owner, const std::string& body) {
    std::string line = "$";
    line += body;
    char tail[8];
    // The '*', two upper-case hex digits and CR LF take six bytes with the terminator, within the
    // eight-byte buffer.
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(line));
    line += tail;
    // Checked before every sentence so each one is dispatched with the satellites panel selected.
    owner.MainForm->SatellitesCheckBox->setChecked(true);
    test::Dispatch(owner, kProtocolNmea, line);
}

TEST(SatellitesFormTest, BinrFlagsAndLists) {
    auto owner = std::make_unique<Veltrano>();
    TSatellitesForm form(*owner);
    form.ShowStatusInfo(false);
    EXPECT_TRUE(form.StatusInfoLabel->isHidden());
    EXPECT_FALSE(form.obsLabel->isHidden());

    BinrPvtStatus s;
    s.PvtFlags = 0x09;    // obs, rtcm
    s.SystemFlags = 0x02; // gps
    s.MaskFlags = 0xC0;   // BeiDou in the second mask, Galileo valid
    // 0x13 has bits 0, 1 and 4 set, so GPS shows 01 02 05 with a count of 3; 0x6 shows as BeiDou
    // 02 03 and 0x1 as Galileo 01.
    s.GpsUsedMask = 0x13u;
    s.GlonassUsedMask = 0x6u;
    s.GalileoUsedMask = 0x1u;
    s.Count = 3;
    // Rejected ids are split by range: 7 stays GPS 07, 64 + 9 becomes BeiDou 09 and 160 + 4
    // becomes Galileo 04.
    s.BadSatId = {7, 64 + 9, 160 + 4};
    StoreBinr(PipelineTestAccess::Binr(owner->Pipe), kBinrPvtStatusMessage, EncodeBinrPvtStatus(s));
    Pipeline& pipe = owner->Pipe;
    // The status went straight into the pipeline's BINR decoder, so the satellite texts must be
    // built here before ShowSatellites reads them.
    pipe.SetSatelliteTexts(
        PipelineTestAccess::UsedSatellites(pipe).TakeBinr(pipe.Binr().PvtStatus()));
    form.ShowSatellites();

    std::vector<int> enabled;
    // Indices are collected in order, so the comparison also checks that no other flag label is
    // enabled.
    for (int f = 0; f < kStatusFlagCount; ++f)
        if (form.FlagLabels[f]->isEnabled()) enabled.push_back(f);
    EXPECT_EQ(enabled, (std::vector<int>{kFlagObs, kFlagRtcm, kFlagGps, kFlagBds}));

    EXPECT_EQ(Text(form.GPSquantLabel), "3");
    EXPECT_EQ(Text(form.GPSnumLabel), "- 01 02 05 ");
    EXPECT_EQ(Text(form.BadGPSnumLabel), "07 ");
    EXPECT_EQ(Text(form.GLNquantLabel), "0");
    EXPECT_EQ(Text(form.GLNnumLabel), "");
    EXPECT_EQ(Text(form.BDSquantLabel), "2");
    EXPECT_EQ(Text(form.BDSnumLabel), "- 02 03 ");
    EXPECT_EQ(Text(form.BadBDSnumLabel), "09 ");
    EXPECT_EQ(Text(form.GLLnumLabel), "- 01 ");
    EXPECT_EQ(Text(form.BadGLLnumLabel), "04 ");
    EXPECT_EQ(form.BadGPSnumLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    for (auto [num, bad] : {std::pair{form.GPSnumLabel, form.BadGPSnumLabel},
                            std::pair{form.BDSnumLabel, form.BadBDSnumLabel}}) {
        EXPECT_GT(num->width(), 0);
        // The red list starts exactly where the used list ends, on the same row; the width check
        // keeps this from passing with an empty label.
        EXPECT_EQ(bad->x(), num->x() + num->width());
        EXPECT_EQ(bad->y(), num->y());
    }

    // After the clear, the flags go off and the GPS list empties, while the GPS count and the
    // BeiDou list keep their values.
    pipe.ClearRunPanels(0);
    form.ShowSatellites();
    EXPECT_FALSE(form.obsLabel->isEnabled());
    EXPECT_EQ(Text(form.GPSnumLabel), "");
    EXPECT_EQ(Text(form.GPSquantLabel), "3");
    EXPECT_EQ(Text(form.BDSnumLabel), "- 02 03 ");
}

TEST(SatellitesFormTest, NmeaStatusLineAndBaseLine) {
    auto owner = std::make_unique<Veltrano>();
    TSatellitesForm form(*owner);
    const PositionStatistics& means = owner->Pipe.PositionMeans();
    form.ShowStatusInfo(true);
    EXPECT_FALSE(form.StatusInfoLabel->isHidden());
    EXPECT_TRUE(form.obsLabel->isHidden());
    EXPECT_EQ(Text(form.StatusInfoLabel), "not available");

    FeedNmea(*owner, "GPGGA,120000.00,5545.1234,N,03736.6543,E,5,08,1.2,150.25,M,14.0,M,,");
    // Without a distance field the line shows N/A and nothing enters the base line mean; no GPDBG
    // has come yet, so the CPU label stays hidden.
    FeedNmea(*owner, "GPBSS,10,1,9,,");
    form.ShowBssInfo();
    EXPECT_EQ(Text(form.StatusInfoLabel), "BSS  all:    10  err:     1  valid:     9  dist: N/A");
    EXPECT_EQ(means.BaseLineCount, 0);
    EXPECT_TRUE(form.LabelCPU->isHidden());

    // The 12 in its fourth field becomes the CPU time shown below.
    FeedNmea(*owner, "GPDBG,a,b,,12,c,");
    FeedNmea(*owner, "GPBSS,10,1,9,2.5,");
    form.ShowBssInfo();
    EXPECT_EQ(Text(form.StatusInfoLabel),
              "BSS  all:    10  err:     1  valid:     9  dist:   2.500 m");
    // The distance of a differential fix (quality 5) counts into the base line mean.
    EXPECT_EQ(means.BaseLineCount, 1);
    EXPECT_DOUBLE_EQ(means.BaseLineMean, 2.5);
    EXPECT_FALSE(form.LabelCPU->isHidden());
    EXPECT_EQ(Text(form.LabelCPU), "CPU: 12 ms");
    EXPECT_TRUE(form.LabelRatio->isHidden());
}

} // namespace
} // namespace veltrano
