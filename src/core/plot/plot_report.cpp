// Text lines of the plot report picture.
#include "core/plot/plot_report.h"

#include <cstdio>

namespace veltrano {

std::string RmsVertSpeedText(float rmsVertSpeed) {
    // NaN shows as asterisks too: it is no figure to print.
    if (!(rmsVertSpeed <= 999.99)) return "******";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rmsVertSpeed);
    return text;
}

std::vector<PlotReportLine> PlotReportLines(const PlotReportCaptions& c) {
    // Lines sit every 15 pixels from 15 to 240; "File:" follows after a 25-pixel gap at 265.
    return {
        {15, "Dev:  " + c.Device},
        {30, "Date: " + c.Date},
        {45, "Freq: " + c.Freq},
        {60, "B: " + c.Latitude},
        {75, "L: " + c.Longitude},
        {90, "H: " + c.Height + " m"},
        {105, "N: " + c.N},
        {120, "Nall: " + c.Nall},
        {135, "Nanom: " + c.Nanom},
        {150, "rms2D: " + c.Rms2D + " m"},
        {165, "rmsH: " + c.RmsH + " m"},
        {180, "rmsV: " + c.RmsV + " m/s"},
        {195, "rmsVh: " + RmsVertSpeedText(c.RmsVertSpeed) + " m/s"},
        {210, "deltaMb: " + c.DMb},
        {225, "deltaMl: " + c.DMl},
        {240, "deltaMh: " + c.DMh},
        {265, "File:"},
    };
}

} // namespace veltrano
