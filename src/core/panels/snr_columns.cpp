// Signal-to-noise strip geometry: scale lines, bars and texts per satellite.
#include "core/panels/snr_columns.h"

namespace veltrano {

namespace {

constexpr int kAxisX = 5;
constexpr int kLowestRatio = 10; // dB-Hz at the baseline; 40 dB more reaches the top

struct SystemStyle {
    uint8_t Code;
    Rgb Colour;
    const char* Prefix;
};

constexpr SystemStyle kStyles[] = {
    {kSystemGps, {0, 0, 255}, ""},      {kSystemGlonass, {255, 0, 0}, ""},
    {kSystemSbas, {0, 128, 0}, ""},     {kSystemGalileo, {255, 127, 0}, ""},
    {kSystemBeidou, {127, 0, 127}, ""}, {kSystemQ, {0, 128, 0}, "Q"},
};

const SystemStyle* StyleOf(uint8_t code) {
    for (const SystemStyle& s : kStyles) {
        if (s.Code == code) return &s;
    }
    return nullptr;
}

// Bar of a ratio between two columns of the slot; the product comes before the division so the
// height keeps its precision.
SnrRect Bar(int left, int right, int ratio, int baseline) {
    return {left, baseline - (ratio - kLowestRatio) * baseline / 40, right, baseline};
}

SnrColumn Column(int slot, const SatelliteEntry& s, int height, int baseline) {
    SnrColumn column;
    column.Slot = slot;
    column.SystemCode = s.SystemCode;
    column.Number = s.Number;
    const SystemStyle* style = StyleOf(s.SystemCode);
    if (!style) return column;
    column.Styled = true;
    column.Colour = style->Colour;
    const int x0 = kSnrSlotWidth * slot;
    const bool first = s.Snr1 >= kLowestRatio;
    const bool second = s.Snr2 >= kLowestRatio;
    if (first) column.Bars.push_back(Bar(x0 + 9, second ? x0 + 17 : x0 + 26, s.Snr1, baseline));
    if (second) {
        column.Bars.push_back(Bar(x0 + 18, x0 + 26, s.Snr2, baseline));
        column.Texts.push_back(
            {SnrTextKind::SecondValue, std::to_string(s.Snr2), x0 + 11, height - 70, kSnrOlive});
    }
    if (first) {
        column.Texts.push_back(
            {SnrTextKind::Value, std::to_string(s.Snr1), x0 + 11, height - 28, kSnrWhite});
    }
    std::string label = style->Prefix + std::to_string(s.Number);
    const int labelX = label.size() == 3 ? x0 + 8 : label.size() == 1 ? x0 + 14 : x0 + 10;
    const bool arial = label.size() == 3;
    column.Texts.push_back(
        {SnrTextKind::Label, std::move(label), labelX, height - 12, style->Colour, arial});
    return column;
}

} // namespace

SnrColumns ComputeSnrColumns(std::span<const SatelliteEntry> entries, bool allSatellites, int width,
                             int height) {
    SnrColumns out;
    const int e = height - 15;
    out.Baseline = e;
    out.GridRows = {e / 4, (2 * height - 30) / 4, (3 * height - 45) / 4};
    // Lines end one pixel short of their end points: the axis stops above the baseline.
    out.ScaleLines.push_back({kAxisX, 0, kAxisX + 1, e});
    out.ScaleLines.push_back({kAxisX, e, width, e + 1});
    for (int row : out.GridRows)
        out.ScaleLines.push_back({kAxisX, row, width, row + 1});
    int slot = 0;
    for (const SatelliteEntry& s : entries) {
        if (s.SystemCode == kSystemNone) continue;
        if (!allSatellites && s.Snr1 <= kLowestRatio && s.Snr2 <= kLowestRatio) continue;
        out.Columns.push_back(Column(slot, s, height, e));
        ++slot;
    }
    return out;
}

} // namespace veltrano
