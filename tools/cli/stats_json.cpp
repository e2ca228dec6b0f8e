// The panels of the pipeline as JSON: texts as the panels show them, numbers beside them.
#include "stats_json.h"

#include <charconv>
#include <span>
#include <string_view>

#include "core/app/pipeline.h"
#include "core/geo/units.h"
#include "core/panels/snr_columns.h"
#include "core/watch/watch_event.h"
#include "json_writer.h"

namespace veltrano::cli {

namespace {

std::string_view SystemName(uint8_t code) {
    switch (code) {
    case kSystemGps:
        return "GPS";
    case kSystemGlonass:
        return "GLONASS";
    case kSystemSbas:
        return "SBAS";
    case kSystemGalileo:
        return "Galileo";
    case kSystemBeidou:
        return "BeiDou";
    case kSystemQ:
        return "Q";
    default:
        return "other";
    }
}

std::string_view ColourName(TextColour colour) {
    switch (colour) {
    case TextColour::Red:
        return "red";
    case TextColour::Green:
        return "green";
    case TextColour::Orange:
        return "orange";
    case TextColour::Black:
    default:
        return "black";
    }
}

void OptionalText(JsonWriter& json, std::string_view key, const std::optional<std::string>& text) {
    if (text) {
        json.Text(key, *text);
    } else {
        json.Null(key);
    }
}

// A number of metres, degrees, ... that only exists once something was counted.
void NumberOrNull(JsonWriter& json, std::string_view key, bool has, double value) {
    if (has) {
        json.Field(key, value);
    } else {
        json.Null(key);
    }
}

void WritePosition(JsonWriter& json, const PositionPanel& panel) {
    const PositionTexts& t = panel.Texts();
    // Each key and label pair is walked twice, first for the texts and then for the colours, so
    // both objects list the same twelve keys in the same order.
    const std::pair<std::string_view, const LabelText*> labels[] = {
        {"lat", &t.Lat},   {"lon", &t.Lon},   {"alt", &t.Alt},       {"rms2D", &t.Rms2D},
        {"hdop", &t.Hdop}, {"vdop", &t.Vdop}, {"speed", &t.Speed},   {"course", &t.Course},
        {"utc", &t.Utc},   {"date", &t.Date}, {"status", &t.Status}, {"diffAge", &t.DiffAge},
    };
    // Every label has a text: the last solution's, or the panel's starting caption.
    json.BeginObject("position");
    for (const auto& [key, label] : labels)
        json.Text(key, label->Text);
    // The colours sit in a nested "colours" object inside "position" instead of beside each text,
    // so every text member stays a plain string.
    json.BeginObject("colours");
    for (const auto& [key, label] : labels)
        json.Field(key, ColourName(label->Colour));
    json.EndObject();
    json.EndObject();
}

// Pairs each statistic text with the number behind it. The means are multiplied by kRadToDeg to
// fill the "_deg" keys, and the other figures are written as they are held.
void WriteStatistic(JsonWriter& json, const Pipeline& pipe) {
    const SolutionStatistic& s = pipe.SolutionStats();
    const StatisticTexts& t = s.Texts();
    json.BeginObject("statistic");
    json.Text("lat", t.Lat);
    json.Field("lat_deg", s.MeanLat * kRadToDeg);
    json.Text("lon", t.Lon);
    json.Field("lon_deg", s.MeanLon * kRadToDeg);
    json.Text("alt", t.Alt);
    json.Field("alt_m", s.MeanHeight);
    json.Text("rms2D", t.Rms2D);
    json.Field("rms2D_m", s.Rms2D);
    json.Text("rmsH", t.RmsH);
    json.Field("rmsH_m", s.RmsHeight);
    json.Text("rmsV", t.RmsV);
    json.Field("rmsV_mps", s.RmsSpeed);
    // The north, east and vertical-speed RMS values have no text of their own, so they appear only
    // as numbers.
    json.Field("rmsNorth_m", s.RmsNorth);
    json.Field("rmsEast_m", s.RmsEast);
    json.Field("rmsVertSpeed_mps", s.RmsVertSpeed);
    json.Text("n", t.N);
    // "n_count" is taken from the pipeline's position means, while "nall_count" and "nanom_count"
    // come from the statistic itself.
    json.Field("n_count", pipe.PositionMeans().Count());
    json.Text("nall", t.Nall);
    json.Field("nall_count", s.Nall());
    json.Text("nanom", t.Nanom);
    json.Field("nanom_count", s.Nanom());
    json.Text("freq", t.Freq);
    // The filter's two limits are written as the texts the filter gives for them, and its three
    // switches as booleans.
    json.BeginObject("filter");
    json.Text("maxHdop", s.Filter.HdopLimitText());
    json.Text("maxVdop", s.Filter.VdopLimitText());
    json.Bool("diff", s.Filter.DiffOnly);
    json.Bool("obs", s.Filter.Obs);
    json.Bool("3d", s.Filter.Only3D);
    json.EndObject();
    json.EndObject();
}

void WriteSatellites(JsonWriter& json, const Pipeline& pipe) {
    // Keys for the status flags in index order, so flag i is written under kFlags[i] with the
    // value at index i of t.Flags.
    static constexpr std::string_view kFlags[kStatusFlagCount] = {
        "obs", "2d",  "1d",   "rtcm", "raim", "rs",    "ext", "anom",
        "gps", "gln", "sbas", "gll",  "bds",  "dsbas", "rms",
    };
    // Row names, indexed in step with t.Rows and used.UsedCount. Row 2 is therefore written as
    // "GLL" with the third used count.
    static constexpr std::string_view kRows[kRowCount] = {"GPS", "GLN", "GLL", "BDS"};
    const SatellitePanelTexts& t = pipe.SatelliteTexts();
    const UsedSatelliteState& used = pipe.UsedSatellites();
    json.BeginObject("satellites");
    // While no flags are known, the whole "flags" member is null rather than an object of false
    // values.
    if (t.Flags) {
        json.BeginObject("flags");
        for (int i = 0; i < kStatusFlagCount; ++i)
            json.Bool(kFlags[i], (*t.Flags)[static_cast<size_t>(i)]);
        json.EndObject();
    } else {
        json.Null("flags");
    }
    // The status text is always written, while ratio, cpu and icb are null whenever their optional
    // is empty.
    json.Text("statusInfo", pipe.StatusInfo().Status);
    OptionalText(json, "ratio", pipe.StatusInfo().Ratio);
    OptionalText(json, "cpu", pipe.StatusInfo().Cpu);
    OptionalText(json, "icb", pipe.StatusInfo().Icb);
    json.BeginObject("rows");
    for (int row = 0; row < kRowCount; ++row) {
        const SatelliteRowTexts& r = t.Rows[static_cast<size_t>(row)];
        json.BeginObject(kRows[row]);
        OptionalText(json, "quant", r.Count); // the receiver's count
        OptionalText(json, "used", r.Used);
        // The count is read from the used-satellite state, apart from the row's texts.
        json.Field("used_count", used.UsedCount[static_cast<size_t>(row)]); // numbers in "used"
        OptionalText(json, "bad", r.Bad);
        json.EndObject();
    }
    json.EndObject();
    json.BeginArray("used");
    // Only the first UsedSatCount entries of UsedSatellites are written; any entries after them
    // are not read.
    for (int i = 0; i < used.UsedSatCount; ++i) {
        const UsedSatellite& s = used.UsedSatellites[static_cast<size_t>(i)];
        json.BeginObject();
        json.Field("system", SystemName(s.SystemCode));
        json.Field("number", unsigned{s.Number});
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Returns the published part of the snapshot: SnapshotCount entries, clamped to the array's size.
// A count of 50 over a 40-entry array yields 40 entries, and a count of 0 yields an empty span.
std::span<const SatelliteEntry> Published(const SatelliteList& sky) {
    return {sky.Snapshot.data(), std::min<size_t>(sky.SnapshotCount, sky.Snapshot.size())};
}

// The strip as drawn with "All Satellites" unticked, its setting's default; pixels are not
// printed, so the picture's size does not matter.
void WriteSnr(JsonWriter& json, const SatelliteList& sky) {
    // false leaves "All Satellites" unticked, and the two zeros are the picture's size.
    const SnrColumns strip = ComputeSnrColumns(Published(sky), false, 0, 0);
    json.BeginArray("snr");
    for (const SnrColumn& column : strip.Columns) {
        json.BeginObject();
        json.Field("number", unsigned{column.Number});
        json.Field("system", SystemName(column.SystemCode));
        // The ratios the column writes: a band below 10 dB-Hz has no text.
        for (const auto& [kind, key] :
             {std::pair{SnrTextKind::Value, "snr1"}, std::pair{SnrTextKind::SecondValue, "snr2"}}) {
            // The outer loop goes over the kinds, so "snr1" is written before "snr2" whatever
            // order the column holds its texts in. A kind without a text gives no key.
            for (const SnrText& text : column.Texts) {
                if (text.Kind != kind) continue;
                int value = 0;
                // The text is read as a decimal integer, so "42" gives 42. A text that does not
                // begin with a number leaves value at 0.
                std::from_chars(text.Text.data(), text.Text.data() + text.Text.size(), value);
                json.Field(key, value);
            }
        }
        json.EndObject();
    }
    json.EndArray();
}

void WriteSky(JsonWriter& json, const SatelliteList& sky) {
    json.BeginArray("sky");
    for (const SatelliteEntry& s : Published(sky)) {
        // Empty entries are left out of "sky" only. The snr strip is computed from the same
        // published span, including them.
        if (s.SystemCode == kSystemNone) continue; // an empty entry: no disc
        json.BeginObject();
        json.Field("system", SystemName(s.SystemCode));
        json.Field("number", unsigned{s.Number});
        json.Field("elevation_deg", s.Elevation);
        json.Field("azimuth_deg", s.Azimuth);
        json.Field("snr1", unsigned{s.Snr1});
        json.Field("snr2", unsigned{s.Snr2});
        json.Field("usedState", unsigned{s.UsedState});
        json.EndObject();
    }
    json.EndArray();
}

void WriteHeight(JsonWriter& json, const HeightTrack& h) {
    // With no points, "last_m", "min_m" and "max_m" are null, while "points" still reports 0.
    const bool any = h.Count > 0;
    json.BeginObject("height");
    json.Field("points", h.Count);
    NumberOrNull(json, "last_m", any, h.Last);
    NumberOrNull(json, "min_m", any, h.Min);
    NumberOrNull(json, "max_m", any, h.Max);
    json.EndObject();
}

void WriteTimeMarks(JsonWriter& json, const TimeMarkState& marks) {
    const TimeMarkTexts& t = marks.Texts;
    // Before the first event, every text but "delta" is null. "delta" follows its own optional
    // whatever the event count.
    const bool any = marks.Events > 0; // the window opens with the first event
    auto text = [&](std::string_view key, const std::string& value) {
        OptionalText(json, key, any ? std::optional<std::string>(value) : std::nullopt);
    };
    json.BeginObject("time_marks");
    json.Field("events", marks.Events);
    text("counter", t.Counter);
    text("time", t.Time);
    OptionalText(json, "delta", t.Delta);
    text("deltaMin", t.DeltaMin);
    text("deltaMax", t.DeltaMax);
    text("peakToPeak", t.PeakToPeak);
    // The chart's point count is written whether or not any event has been seen.
    json.Field("chartPoints", static_cast<uint64_t>(marks.Points.size()));
    // "lastPoint" is the newest chart point, and it is null while the chart is empty.
    if (marks.Points.empty()) {
        json.Null("lastPoint");
    } else {
        json.BeginObject("lastPoint");
        json.Field("counter", marks.Points.back().Counter);
        json.Field("deviation_ns", marks.Points.back().DeviationNs);
        json.EndObject();
    }
    json.EndObject();
}

void WriteConnection(JsonWriter& json, const ConnectionStatusTexts& c) {
    // Each label is optional: an absent one is written as null, and a present one as an object
    // holding its text and its colour.
    const std::pair<std::string_view, const std::optional<StatusText>*> labels[] = {
        {"roaming", &c.Roaming},
        {"modemStatus", &c.ModemStatus},
        {"channelStatus", &c.ChannelStatus},
        {"rtcmStatus", &c.RtcmStatus},
        {"rssi", &c.Rssi},
    };
    json.BeginObject("connection");
    for (const auto& [key, label] : labels) {
        if (!*label) {
            json.Null(key);
            continue;
        }
        // Each channel becomes two lowercase hex digits, high nibble first, so red 255, green 128
        // and blue 0 give "#ff8000".
        static constexpr char kHex[] = "0123456789abcdef";
        const Rgb& rgb = (*label)->Colour;
        std::string colour = "#";
        for (const uint8_t v : {rgb.Red, rgb.Green, rgb.Blue}) {
            colour += kHex[v >> 4];
            colour += kHex[v & 0xF];
        }
        json.BeginObject(key);
        json.Text("text", (*label)->Text);
        json.Field("colour", colour);
        json.EndObject();
    }
    json.EndObject();
}

void WriteUsedPoints(JsonWriter& json, const Pipeline& pipe) {
    // The check boxes' captions and their solution types, in the window's order.
    static constexpr std::pair<std::string_view, int> kTypes[] = {
        {"3D", 1}, {"3Ddiff", 2}, {"Float", 5}, {"Fix", 4}, {"Estimated", 6},
    };
    const UsedPoints& p = pipe.UsedPointCounts();
    const PositionStatistics& stats = pipe.PositionMeans();
    json.BeginObject("used_points");
    // Each caption yields a text and a count keyed caption plus "_count". For example, "3Ddiff"
    // also writes "3Ddiff_count", and the counts are written even when the texts are null.
    for (const auto& [caption, type] : kTypes) {
        // The type labels read like the total until the first point is counted.
        OptionalText(json, caption,
                     p.Total() > 0 ? std::optional<std::string>(p.TypeText(type)) : std::nullopt);
        json.Field(std::string(caption) + "_count", p.Count(type));
    }
    json.Text("total", p.TotalText());
    json.Field("total_count", p.Total());
    // The base line's text and mean are null until at least one base line has been counted; its
    // count is always written.
    const bool baseLine = stats.BaseLineCount > 0;
    OptionalText(json, "baseLine",
                 baseLine ? std::optional<std::string>(UsedPoints::BaseLineText(stats))
                          : std::nullopt);
    NumberOrNull(json, "baseLine_m", baseLine, stats.BaseLineMean);
    json.Field("baseLine_count", stats.BaseLineCount);
    json.EndObject();
}

void WriteAttitude(JsonWriter& json, const AttitudeData& a, const AttitudePlotValues& plot) {
    json.BeginObject("attitude");
    json.BeginObject("seen");
    // The seen bits are tested one by one, so any combination of the four can be true at once.
    json.Bool("imu", (a.AttitudeSeen & kAttitudeSeenImu) != 0);
    json.Bool("bls", (a.AttitudeSeen & kAttitudeSeenBls) != 0);
    json.Bool("hdt", (a.AttitudeSeen & kAttitudeSeenHdt) != 0);
    json.Bool("headinga", (a.AttitudeSeen & kAttitudeSeenHeadinga) != 0);
    json.EndObject();
    json.BeginObject("imu");
    json.Field("roll_deg", a.ImuRoll);
    json.Field("pitch_deg", a.ImuPitch);
    json.Field("yaw_deg", a.ImuYaw);
    json.Field("accelX", a.AccelX);
    json.Field("accelY", a.AccelY);
    json.Field("accelZ", a.AccelZ);
    json.EndObject();
    json.BeginObject("heading");
    // Widened to int so the state is written as a number.
    json.Field("state", int{a.HeadingState});
    json.Field("angle_deg", a.HeadingAngle);
    json.Field("pitch_deg", a.HeadingPitch);
    json.Field("roll_deg", a.HeadingRoll);
    json.EndObject();
    json.BeginObject("plot");
    json.Field("heading_deg", plot.PlotHeading);
    json.Field("headingState", plot.PlotHeadingState);
    json.Field("imuYaw_deg", plot.PlotImuYaw);
    json.Bool("imuYawValid", plot.PlotImuYawValid);
    json.EndObject();
    json.EndObject();
}

} // namespace

void WritePanels(JsonWriter& json, const Pipeline& pipe, const std::vector<WatchEvent>* events) {
    // The panels are written in a fixed order, with NextLine between them so that each panel
    // starts its own line.
    json.BeginObject();
    WritePosition(json, pipe.Position());
    json.NextLine();
    WriteStatistic(json, pipe);
    json.NextLine();
    WriteSatellites(json, pipe);
    json.NextLine();
    WriteSnr(json, pipe.Sky());
    json.NextLine();
    WriteSky(json, pipe.Sky());
    json.NextLine();
    WriteHeight(json, pipe.Heights());
    json.NextLine();
    WriteTimeMarks(json, pipe.TimeMarks());
    json.NextLine();
    WriteConnection(json, pipe.Connection());
    json.NextLine();
    WriteUsedPoints(json, pipe);
    json.NextLine();
    WriteAttitude(json, pipe.Attitude(), pipe.AttitudePlot());
    // The events array is assembled by hand: the key, then raw brackets, commas and each event's
    // own JSON text. false asks WatchEventJson for the form without the computer's clock.
    if (events) {
        json.NextLine();
        json.Key("events");
        json.Raw("[");
        for (size_t i = 0; i < events->size(); ++i) {
            if (i) json.Raw(",");
            json.Raw(WatchEventJson((*events)[i], false));
        }
        json.Raw("]");
    }
    json.EndObject();
    // The document ends with a newline after the closing brace.
    json.Raw("\n");
}

} // namespace veltrano::cli
