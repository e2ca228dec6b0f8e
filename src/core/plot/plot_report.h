// The text column of the plot's report picture: device, date, rate, reference point and the
// accuracy figures, one line every 15 pixels right of the inverted plot.
#pragma once

#include <string>
#include <vector>

namespace veltrano {

// The captions the report copies, as the windows show them (UTF-8).
struct PlotReportCaptions {
    std::string Device;   // main window's device label
    std::string Date;     // position panel's date label
    std::string Freq;     // statistic panel's rate label
    std::string Latitude; // reference edits
    std::string Longitude;
    std::string Height;
    std::string N; // statistic panel's counters and RMS labels
    std::string Nall;
    std::string Nanom;
    std::string Rms2D;
    std::string RmsH;
    std::string RmsV;
    float RmsVertSpeed = 0; // m/s, the statistic's vertical speed RMS (it has no label)
    std::string DMb;        // the plot's mean offset labels
    std::string DMl;
    std::string DMh;
};

struct PlotReportLine {
    int Y = 0; // top of the line, pixels
    std::string Text;
};

// The lines from "Dev:" down to "File:", in order.
std::vector<PlotReportLine> PlotReportLines(const PlotReportCaptions& captions);

// "%.3f", or "******" above 999.99.
std::string RmsVertSpeedText(float rmsVertSpeed);

} // namespace veltrano
