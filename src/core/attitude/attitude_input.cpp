// Inertial and heading inputs: field positions, solution states and the HDT-after-BLS rule.
#include "core/attitude/attitude_input.h"

#include <string_view>

#include "core/geo/nmea_fields.h"
#include "core/geo/units.h"
#include "core/protocols/binr_records.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano {

namespace {

AttitudeTake Shown(int mode) {
    AttitudeTake take;
    take.Mode = mode;
    return take;
}

AttitudeTake Skipped() {
    AttitudeTake take;
    take.Show = false;
    return take;
}

float Decimal(std::string_view field) {
    return static_cast<float>(NmeaFieldNumber(field));
}

// Some receivers put a time of day ("hhmmss.ss") in field 1; the data then start one field
// later.
int TimeShift(std::string_view field1) {
    // In "hhmmss.ss" the dot sits at index 6. A roll such as "12.5", or an empty field (npos),
    // gives no shift.
    return field1.find('.') == 6 ? 1 : 0;
}

int16_t BlsState(std::string_view mode) {
    // An empty mode field counts as '\0' and gives kHeadingNone.
    switch (mode.empty() ? '\0' : mode.front()) {
    case 'R':
        return kHeadingFixed;
    case 'F':
        return kHeadingFloat;
    case 'A':
    case 'D':
        return kHeadingAutonomous;
    default:
        return kHeadingNone;
    }
}

int16_t PositionTypeState(std::string_view type) {
    // Only the prefixes are compared, so any suffix after INT or FLOAT is accepted. Every other
    // type, empty included, gives none.
    if (type.starts_with("NARROW_INT") || type.starts_with("L1_INT")) return kHeadingFixed;
    if (type.starts_with("NARROW_FLOAT") || type.starts_with("L1_FLOAT")) return kHeadingFloat;
    return kHeadingNone;
}

void SetHeading(AttitudeData& data, AttitudePlotValues& plot, float angle, float pitch,
                int16_t state) {
    data.HeadingAngle = angle;
    data.HeadingPitch = pitch;
    // The heading sources carry no roll, so the model's roll is levelled.
    data.HeadingRoll = 0;
    data.HeadingState = state;
    plot.PlotHeading = angle;
    plot.PlotHeadingState = state;
}

AttitudeTake TakeImu(const NmeaReader& r, AttitudeData& data, AttitudePlotValues& plot) {
    data.AttitudeSeen |= kAttitudeSeenImu;
    const int s = TimeShift(r.Field(kSentenceImu, 1));
    data.ImuRoll = Decimal(r.Field(kSentenceImu, 1 + s));
    data.ImuPitch = Decimal(r.Field(kSentenceImu, 2 + s));
    data.ImuYaw = Decimal(r.Field(kSentenceImu, 3 + s));
    plot.PlotImuYaw = data.ImuYaw;
    plot.PlotImuYawValid = true;
    // ShowAttitude reads this flag and clears it, so the values below are drawn once, in inertial
    // mode.
    data.ImuFresh = 1;
    data.AccelX = Decimal(r.Field(kSentenceImu, 4 + s));
    data.AccelY = Decimal(r.Field(kSentenceImu, 5 + s));
    data.AccelZ = Decimal(r.Field(kSentenceImu, 6 + s));

    AttitudeTake take = Shown(0);
    // Fields 1 to 13 of the IMD slot become 14 memo lines, with a separator inserted before field
    // 7.
    if (r.FieldCount(kSentenceImd) >= 14) {
        take.MemoFilled = true;
        for (int i = 1; i <= 13; ++i) {
            if (i == 7) take.MemoLines.emplace_back("========");
            take.MemoLines.emplace_back(r.Field(kSentenceImd, i));
        }
    }
    return take;
}

AttitudeTake TakeBls(const NmeaReader& r, AttitudeData& data, AttitudePlotValues& plot) {
    data.AttitudeSeen |= kAttitudeSeenBls;
    const int s = TimeShift(r.Field(kSentenceBls, 1));
    SetHeading(data, plot, Decimal(r.Field(kSentenceBls, 5 + s)),
               Decimal(r.Field(kSentenceBls, 6 + s)), BlsState(r.Field(kSentenceBls, 7 + s)));
    return Shown(1);
}

AttitudeTake TakeHdt(const NmeaReader& r, AttitudeData& data, AttitudePlotValues& plot) {
    // A receiver that sends BLS repeats its heading in an HDT: the BLS one, with pitch and
    // state, wins.
    if (data.AttitudeSeen & kAttitudeSeenBls) {
        data.AttitudeSeen &= ~kAttitudeSeenBls;
        return Skipped();
    }
    data.AttitudeSeen |= kAttitudeSeenHdt;
    // The state is reset before the field is read. An empty or out-of-range field therefore shows
    // as N/A, while angle and pitch keep their previous values.
    data.HeadingState = kHeadingNone;
    plot.PlotHeadingState = kHeadingNone;
    const std::string_view field = r.Field(kSentenceHdt, 1);
    if (!field.empty()) {
        const float h = Decimal(field);
        // 360 itself is refused, so 359.9 is taken but 360 leaves the state none.
        if (h >= 0 && h < 360) SetHeading(data, plot, h, 0, kHeadingFixed);
    }
    return Shown(2);
}

AttitudeTake TakeHeadinga(const NmeaReader& r, AttitudeData& data, AttitudePlotValues& plot) {
    data.AttitudeSeen |= kAttitudeSeenHeadinga;
    // HEADINGA is read at fixed fields with no time shift: position type 11, heading 13, pitch 14.
    SetHeading(data, plot, Decimal(r.Field(kSentenceHeadinga, 13)),
               Decimal(r.Field(kSentenceHeadinga, 14)),
               PositionTypeState(r.Field(kSentenceHeadinga, 11)));
    return Shown(3);
}

} // namespace

AttitudeTake TakeAttitudeSentence(const NmeaReader& reader, int source, AttitudeData& data,
                                  AttitudePlotValues& plot) {
    switch (source) {
    case kAttitudeImu:
        return TakeImu(reader, data, plot);
    case kAttitudeBls:
        return TakeBls(reader, data, plot);
    case kAttitudeHdt:
        return TakeHdt(reader, data, plot);
    case kAttitudeHeadinga:
        return TakeHeadinga(reader, data, plot);
    default:
        return Skipped();
    }
}

AttitudeTake TakeBinrHeading(const BinrHeading& heading, AttitudeData& data,
                             AttitudePlotValues& plot) {
    data.AttitudeSeen |= kAttitudeSeenBls;
    // A pending IMU input is dropped, so the inertial view shows N/A until the next IMU sentence.
    data.ImuFresh = 0;
    // By default the state is the status's lowest bit, so 0x48 gives 0. Statuses 0xC9 and 0x49,
    // both with bit 0 set, are mapped to fixed and float instead.
    auto state = static_cast<int16_t>(heading.HeadingStatus & 1);
    if (heading.HeadingStatus == 0xC9) state = kHeadingFixed;
    if (heading.HeadingStatus == 0x49) state = kHeadingFloat;
    SetHeading(data, plot, static_cast<float>(heading.Heading * kRadToDeg),
               static_cast<float>(heading.Pitch * kRadToDeg), state);
    return Shown(1);
}

} // namespace veltrano
