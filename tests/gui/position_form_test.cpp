// The position panel draws the pipeline's texts: at once, or in fast play within a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/app/veltrano.h"
#include "gui/panels/position_form.h"
#include "gui_test_support.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

TEST(PositionFormTest, DeferredTextsReachTheLabelsWithinAFrame) {
    auto owner = std::make_unique<Veltrano>();
    TPositionForm& panel = *owner->PositionForm;
    EXPECT_EQ(panel.StatusLabel->text(), "OLD");
    EXPECT_EQ(panel.StatusLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    Binr2Decoder& binr2 = PipelineTestAccess::Binr2(owner->Pipe);
    int solutions = 0;
    for (uint8_t b : test::SampleHead("demo.b2", 20000)) {
        if (binr2.FeedByte(b) != kBinr2TimeMessage) continue;
        PipelineTestAccess::Position(owner->Pipe).TakeBinr2(binr2, true);
        panel.PositionChanged(true);
        ++solutions;
    }
    ASSERT_GT(solutions, 2);
    const std::string utc = Binr2PositionTexts(binr2).Utc.Text;
    EXPECT_NE(panel.UTCLabel->text().toStdString(), utc); // not yet
    ASSERT_TRUE(test::RunUntil([&] { return !panel.HasPending(); }, 1000));
    EXPECT_EQ(panel.UTCLabel->text().toStdString(), utc);
    // Shown at once when not deferred.
    PipelineTestAccess::Position(owner->Pipe).Clear();
    panel.PositionChanged(false);
    EXPECT_EQ(panel.UTCLabel->text(), "00:00:00.00");
}

} // namespace
} // namespace veltrano
