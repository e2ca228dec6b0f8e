// Where the map's line breaks: a hole in the solutions' times or a step back in time, whatever
// the statistic's filters kept off the plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "core/review/track_gaps.h"
#include "support/feed.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

// The times of the GGA sentences whose plotted point starts a new piece of line.
std::vector<std::string> PiecesStartingAt(const std::vector<std::string>& times,
                                          const char* hdopLimit = "0.0") {
    Pipeline pipe;
    pipe.SetPanelsOn(true);
    PanelSwitches boxes;
    boxes.Statistic = true;
    boxes.Visual = true;
    pipe.SetPanelSwitches(boxes);
    StatisticFilter filter;
    filter.SetHdopLimitText(hdopLimit);
    pipe.SetStatisticFilter(filter);
    pipe.ClearRunPanels(1000);
    TrackGaps gaps;
    std::vector<std::string> starts;
    for (const std::string& time : times) {
        // HDOP 2.5 on the odd seconds, 0.8 on the even ones.
        const bool odd = (time.back() - '0') % 2 == 1;
        const std::string line =
            test::NmeaLine("GPGGA," + time + ".00,5545.0000,N,03736.0000,E,1,08," +
                           (odd ? "2.5" : "0.8") + ",150.0,M,14.0,M,,");
        pipe.Feed(kProtocolNmea, test::BytesOf(line), false, [&](size_t, const PipelineStep& step) {
            if (gaps.Take(pipe, kProtocolNmea, step)) starts.push_back(time);
            return true;
        });
    }
    return starts;
}

TEST(TrackGaps, HolesAndStepsBackStartNewPieces) {
    EXPECT_EQ(PiecesStartingAt({"120000", "120001", "120002", "120003"}),
              std::vector<std::string>{});
    EXPECT_EQ(PiecesStartingAt({"120000", "120001", "120002", "120008", "120009", "120003"}),
              (std::vector<std::string>{"120008", "120003"}));
}

// Solutions the filter keeps off the plot are no hole: the line goes on over them.
TEST(TrackGaps, FilteredSolutionsAreNoHole) {
    EXPECT_EQ(PiecesStartingAt({"120000", "120001", "120002", "120003", "120004"}, "1.0"),
              std::vector<std::string>{});
    EXPECT_EQ(PiecesStartingAt({"120000", "120001", "120002", "120007", "120008"}, "1.0"),
              std::vector<std::string>{"120008"});
}

} // namespace
} // namespace veltrano
