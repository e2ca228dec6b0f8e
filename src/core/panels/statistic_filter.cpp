// Statistic panel filters: the DOP limit texts read once when they change.
#include "core/panels/statistic_filter.h"

#include <algorithm>
#include <utility>

#include "core/geo/nmea_fields.h"

namespace veltrano {

std::optional<double> StatisticFilter::LimitOf(const std::string& text) {
    if (text == "0.0") return std::nullopt;
    // An edit left without any digit would make every conversion fail; it limits nothing.
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return NmeaFieldNumber(text);
}

void StatisticFilter::SetHdopLimitText(std::string text) {
    HdopLimit = LimitOf(text);
    HdopText = std::move(text);
}

std::string StatisticFilter::ChoicesText() const {
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    return "max HDOP " + HdopText + ", max VDOP " + VdopText + ", DIFF " + onOff(DiffOnly) +
           ", OBS " + onOff(Obs) + ", 3D " + onOff(Only3D);
}

void StatisticFilter::SetVdopLimitText(std::string text) {
    VdopLimit = LimitOf(text);
    VdopText = std::move(text);
}

} // namespace veltrano
