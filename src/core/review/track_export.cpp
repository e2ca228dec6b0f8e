// GPX, KML and CSV writers of the collected solutions.
#include "core/review/track_export.h"

#include <cmath>

#include "core/geo/units.h"
#include "core/panels/nmea_solution.h"
#include "core/plot/plot_geometry.h"
#include "core/review/markup_text.h"
#include "core/review/solution_collector.h"
#include "core/text/number_text.h"

namespace veltrano {

namespace {

// Appends the collected records to a caller's string as GPX, KML or CSV text. Positions go from
// radians to degrees. Non-finite optional values are left out: the element is omitted in XML, and
// the field stays empty in CSV. GPX and KML split the track with ForEachRun, which cuts the
// sequence wherever IsGap finds a hole between neighbouring times under the given interval. KML
// also writes per-type styles and one point placemark per record. AppendExport picks the writer by
// format.
constexpr int kDegreeDecimals = 9; // 0.1 mm: below any receiver's resolution
constexpr int kMetreDecimals = 3;

// A NaN writes nothing, which leaves an empty CSV field between the commas.
void AppendNumber(std::string& out, double value, int decimals) {
    if (std::isfinite(value)) AppendFixed(out, value, decimals);
}

// GPX's fix element: 2d, 3d or dgps; none for estimated or unknown solutions.
std::string_view GpxFix(const SolutionRecord& r) {
    // TwoD is checked first, so a 2D fix reports "2d" even when its type is differential.
    if (r.TwoD) return "2d";
    switch (r.Type) {
    case kSolution3D:
        return "3d";
    case kSolution3DDiff:
    case kSolutionFloat:
    case kSolutionFix:
        return "dgps";
    default:
        return {};
    }
}

// Text goes in as given; only the track name passes through AppendEscaped.
void AppendElement(std::string& out, std::string_view tag, std::string_view text) {
    out += '<';
    out += tag;
    out += '>';
    out += text;
    out += "</";
    out += tag;
    out += '>';
}

// A non-finite value drops the whole element rather than writing an empty one.
void AppendNumberElement(std::string& out, std::string_view tag, double value, int decimals) {
    if (!std::isfinite(value)) return;
    std::string text;
    AppendFixed(text, value, decimals);
    AppendElement(out, tag, text);
}

// KML's "lon,lat[,height]".
void AppendKmlCoordinates(std::string& out, const SolutionRecord& r) {
    // KML puts longitude first. Without height only two values are written, so a KML point without
    // height has no third value.
    AppendFixed(out, r.Longitude * kRadToDeg, kDegreeDecimals);
    out += ',';
    AppendFixed(out, r.Latitude * kRadToDeg, kDegreeDecimals);
    if (r.HasHeight) {
        out += ',';
        AppendFixed(out, r.Height, kMetreDecimals);
    }
}

// KML colours read aabbggrr.
std::string KmlColour(int type) {
    // Alpha "ff" (opaque), then blue, green, red. For example, red (255,0,0) becomes "ff0000ff".
    const Rgb c = MarkerColour(type);
    std::string text = "ff";
    for (const uint8_t v : {c.Blue, c.Green, c.Red})
        AppendHexByte(text, v);
    return text;
}

template <typename OnRun>
void ForEachRun(std::span<const SolutionRecord> records, double interval, OnRun&& onRun) {
    // Runs until i equals size, so the last run is flushed. Empty records call onRun never; one
    // record gives one run of one.
    size_t start = 0;
    for (size_t i = 1; i <= records.size(); ++i) {
        // A run ends between two neighbours whenever IsGap says their times are further apart than
        // the interval allows.
        if (i == records.size() || IsGap(records[i - 1].Time, records[i].Time, interval)) {
            onRun(records.subspan(start, i - start));
            start = i;
        }
    }
}

} // namespace

// Only these exact lower-case names match.
std::optional<ExportFormat> ExportFormatOf(std::string_view name) {
    if (name == "gpx") return ExportFormat::Gpx;
    if (name == "kml") return ExportFormat::Kml;
    if (name == "csv") return ExportFormat::Csv;
    return std::nullopt;
}

std::string_view ExportExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::Gpx:
        return ".gpx";
    case ExportFormat::Kml:
        return ".kml";
    // Csv and any value outside the enum fall here.
    default:
        return ".csv";
    }
}

void AppendGpx(std::string& out, std::span<const SolutionRecord> records, std::string_view name,
               double interval) {
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"VELTRANO\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<trk>\n<name>";
    AppendEscaped(out, name);
    out += "</name>\n";
    // One trkseg per run; with no records the track holds only its name.
    ForEachRun(records, interval, [&out](std::span<const SolutionRecord> run) {
        out += "<trkseg>\n";
        for (const SolutionRecord& r : run) {
            out += "<trkpt lat=\"";
            AppendFixed(out, r.Latitude * kRadToDeg, kDegreeDecimals);
            out += "\" lon=\"";
            AppendFixed(out, r.Longitude * kRadToDeg, kDegreeDecimals);
            out += "\">";
            // GPX fixes the order: ele, time, ..., type, fix, sat, hdop, vdop.
            if (r.HasHeight) AppendNumberElement(out, "ele", r.Height, kMetreDecimals);
            // A GPX time needs a full instant, so undated records carry none.
            if (r.Time.HasDate) AppendElement(out, "time", IsoTimeText(r.Time));
            AppendElement(out, "type", SolutionTypeLabel(r.Type));
            if (const std::string_view fix = GpxFix(r); !fix.empty())
                AppendElement(out, "fix", fix);
            // -1 means the protocol gave no count; the element is then left out.
            if (r.SatellitesUsed >= 0) AppendElement(out, "sat", std::to_string(r.SatellitesUsed));
            AppendNumberElement(out, "hdop", r.Hdop, 2);
            AppendNumberElement(out, "vdop", r.Vdop, 2);
            out += "</trkpt>\n";
        }
        out += "</trkseg>\n";
    });
    out += "</trk>\n</gpx>\n";
}

void AppendKml(std::string& out, std::span<const SolutionRecord> records, std::string_view name,
               double interval) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>";
    AppendEscaped(out, name);
    out += "</name>\n"
           "<Style id=\"track\"><LineStyle><color>ffffffff</color><width>2</width></LineStyle>"
           "</Style>\n";
    // Style ids use SolutionTypeOption, the same function each point's styleUrl uses below.
    for (const int type : kReportedTypes) {
        // An XML id may not begin with a digit, as "3d" would.
        out += "<Style id=\"type-";
        out += SolutionTypeOption(type);
        out += "\"><IconStyle><color>";
        out += KmlColour(type);
        out += "</color><scale>0.5</scale></IconStyle><LabelStyle><scale>0</scale></LabelStyle>"
               "</Style>\n";
    }
    // The line is one placemark whose MultiGeometry holds one LineString per run.
    out += "<Placemark><name>Track</name><styleUrl>#track</styleUrl><MultiGeometry>\n";
    ForEachRun(records, interval, [&out](std::span<const SolutionRecord> run) {
        out += "<LineString><altitudeMode>absolute</altitudeMode><coordinates>\n";
        for (const SolutionRecord& r : run) {
            AppendKmlCoordinates(out, r);
            out += '\n';
        }
        out += "</coordinates></LineString>\n";
    });
    out += "</MultiGeometry></Placemark>\n<Folder><name>Solutions</name>\n";
    // Points are written for every record, unsplit by gaps.
    for (const SolutionRecord& r : records) {
        out += "<Placemark>";
        if (r.Time.HasDate) {
            out += "<TimeStamp><when>";
            out += IsoTimeText(r.Time);
            out += "</when></TimeStamp>";
        }
        out += "<styleUrl>#type-";
        out += SolutionTypeOption(r.Type);
        out += "</styleUrl><Point><altitudeMode>absolute</altitudeMode><coordinates>";
        AppendKmlCoordinates(out, r);
        out += "</coordinates></Point></Placemark>\n";
    }
    out += "</Folder>\n</Document>\n</kml>\n";
}

void AppendCsv(std::string& out, std::span<const SolutionRecord> records) {
    out += "utc,time_of_day,latitude_deg,longitude_deg,height_m,solution_type,satellites_used,"
           "hdop,vdop,speed_mps,course_deg,rms_2d_m,rms_lat_m,rms_lon_m\r\n";
    for (const SolutionRecord& r : records) {
        // One form per column: the instant only when the date is known, the time of day always.
        if (r.Time.HasDate) out += IsoTimeText(r.Time);
        out += ',';
        // The time of day as a dateless time, so IsoTimeText prints it without date or Z. For
        // example, 90061.5 s gives "01:01:01.500".
        if (r.Time.Known) out += IsoTimeText({true, false, r.Time.TimeOfDay()});
        out += ',';
        AppendFixed(out, r.Latitude * kRadToDeg, kDegreeDecimals);
        out += ',';
        AppendFixed(out, r.Longitude * kRadToDeg, kDegreeDecimals);
        out += ',';
        if (r.HasHeight) AppendFixed(out, r.Height, kMetreDecimals);
        out += ',';
        AppendCsvField(out, SolutionTypeLabel(r.Type));
        out += ',';
        if (r.SatellitesUsed >= 0) AppendInt(out, r.SatellitesUsed);
        out += ',';
        AppendNumber(out, r.Hdop, 2);
        out += ',';
        AppendNumber(out, r.Vdop, 2);
        out += ',';
        AppendNumber(out, r.Speed, 3);
        out += ',';
        AppendNumber(out, r.Course, 1);
        // The three RMS columns close the row; the comma goes before each so none trails.
        for (const double rms : {r.Rms2D, r.RmsLat, r.RmsLon}) {
            out += ',';
            AppendNumber(out, rms, kMetreDecimals);
        }
        out += "\r\n";
    }
}

void AppendExport(std::string& out, ExportFormat format, std::span<const SolutionRecord> records,
                  std::string_view name, double interval) {
    // A value outside the three cases appends nothing.
    switch (format) {
    case ExportFormat::Gpx:
        AppendGpx(out, records, name, interval);
        break;
    case ExportFormat::Kml:
        AppendKml(out, records, name, interval);
        break;
    case ExportFormat::Csv:
        AppendCsv(out, records);
        break;
    }
}

} // namespace veltrano
