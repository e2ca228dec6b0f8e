// Position panel texts: merged label by label, built late for solutions nobody sees.
#include "core/panels/position_panel.h"

#include <utility>

namespace veltrano {

namespace {

// Member pointers to the twelve labels, so Merge can walk them in one loop; a label added to
// PositionTexts but not listed here would never reach Shown.
constexpr LabelText PositionTexts::*kLabels[] = {
    &PositionTexts::Lat,  &PositionTexts::Lon,  &PositionTexts::Alt,    &PositionTexts::Rms2D,
    &PositionTexts::Hdop, &PositionTexts::Vdop, &PositionTexts::Speed,  &PositionTexts::Course,
    &PositionTexts::Utc,  &PositionTexts::Date, &PositionTexts::Status, &PositionTexts::DiffAge,
};

} // namespace

PositionPanel::PositionPanel() {
    Clear();
}
PositionPanel::~PositionPanel() = default;

// By value: the texts that are set move into the panel.
void PositionPanel::Merge(
    PositionTexts texts) const { // NOLINT(performance-unnecessary-value-param)
    // Only labels whose Set is true overwrite Shown, so each label keeps the text of the last
    // solution that set it. Merge is const yet writes Shown, which is mutable.
    for (LabelText PositionTexts::*label : kLabels) {
        if ((texts.*label).Set) Shown.*label = std::move(texts.*label);
    }
}

void PositionPanel::Resolve() const {
    // The kind is cleared before the texts are built, so any later Resolve, such as the one in
    // Texts(), finds nothing to do and cannot merge the same solution twice.
    const Pending kind = PendingKind;
    PendingKind = Pending::None;
    if (kind == Pending::Binr) Merge(BinrPositionTexts(*PendingBinr));
    if (kind == Pending::Binr2) Merge(Binr2PositionTexts(PendingBinr2Pvt, PendingBinr2Time));
}

bool PositionPanel::TakeBinr(const BinrDecoder& d, bool defer) {
    if (!defer) {
        PendingKind = Pending::None;
        PositionTexts t = BinrPositionTexts(d);
        // The alarm is read before the move, because t is moved from afterwards.
        const bool alarm = t.Alarm;
        Merge(std::move(t));
        return alarm;
    }
    // A BINR solution sets every label it ever sets, so an older pending one is simply replaced.
    if (PendingKind == Pending::Binr2) Resolve();
    PendingKind = Pending::Binr;
    // After the first deferred BINR solution, the store is copy-assigned into the existing
    // allocation instead of being allocated again.
    if (PendingBinr) {
        *PendingBinr = d;
    } else {
        PendingBinr = std::make_unique<BinrDecoder>(d);
    }
    return false;
}

bool PositionPanel::TakeBinr2(const Binr2Decoder& d, bool defer) {
    if (!defer) {
        PendingKind = Pending::None;
        PositionTexts t = Binr2PositionTexts(d);
        const bool alarm = t.Alarm;
        Merge(std::move(t));
        return alarm;
    }
    // A waiting BINR solution is merged before the BINR2 records take its place.
    if (PendingKind == Pending::Binr) Resolve();
    PendingKind = Pending::Binr2;
    // Only the two records the texts read are copied, not the decoder.
    PendingBinr2Pvt = d.Pvt();
    PendingBinr2Time = d.Time();
    return false;
}

bool PositionPanel::TakeNmea(const NmeaReader& r, bool obsChecked) {
    // NMEA texts set different labels by source, so they are merged at once.
    Resolve();
    PositionTexts t = NmeaPositionTexts(r, obsChecked);
    const bool alarm = t.Alarm;
    Merge(std::move(t));
    return alarm;
}

void PositionPanel::TakeBssDiffAge(const NmeaReader& r) {
    // A waiting solution is resolved first. Otherwise, a BINR2 solution built later would
    // overwrite this DiffAge with its older text.
    Resolve();
    Shown.DiffAge = BssDiffAgeText(r);
}

// Texts() is const, yet it may build waiting texts; this works because Shown and PendingKind are
// mutable.
const PositionTexts& PositionPanel::Texts() const {
    Resolve();
    return Shown;
}

void PositionPanel::Clear() {
    PendingKind = Pending::None;
    auto black = [](const char* text) { return LabelText{text, TextColour::Black, true}; };
    // This resets Alarm and every label before the start texts are set.
    Shown = PositionTexts{};
    // The literal is split so that the \xB0 escape does not absorb the following hex digits "00".
    Shown.Lat = black("00\xC2\xB0"
                      "00.000000N");
    Shown.Lon = black("000\xC2\xB0"
                      "00.000000E");
    Shown.Alt = black("+0000.000");
    Shown.Rms2D = black("0.000");
    Shown.Hdop = black("0.0");
    Shown.Vdop = black("0.0");
    Shown.Speed = black("000.0 km/h");
    Shown.Course = black("000.0 \xC2\xB0");
    Shown.Utc = black("00:00:00.00");
    Shown.Date = black("---.---.---");
    Shown.Status = {"OLD", TextColour::Red, true};
    Shown.DiffAge = black("---");
}

} // namespace veltrano
