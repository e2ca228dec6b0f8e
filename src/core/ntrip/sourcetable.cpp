// Sourcetable text and distances.
#include "core/ntrip/sourcetable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/geo/units.h"

namespace veltrano {

namespace {

// The mean radius of a spherical Earth; every distance here is measured on that sphere.
constexpr double kEarthMeanRadiusKm = 6371.0088;

// Accepts a leading '+', which from_chars rejects, and succeeds only when the whole field is one
// number. An empty field fails, and so does "12.5x".
bool ReadDouble(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Reads the leading digits only, so "12abc" gives 12. An empty, non-numeric or out-of-range field
// leaves value at 0.
int ReadInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// f[0] is the "STR" tag, so stream fields start at 1; fields past the end of a short record read
// as empty and keep their defaults.
SourcetableStream ReadStream(const std::vector<std::string_view>& f) {
    const auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    SourcetableStream s;
    s.Mountpoint = field(1);
    s.Identifier = field(2);
    s.Format = field(3);
    s.FormatDetails = field(4);
    s.Carrier = ReadInt(field(5));
    s.NavSystem = field(6);
    s.Network = field(7);
    s.Country = field(8);
    // A place on the Earth or none: "nan", "inf" and numbers out of range would sort and show
    // as nonsense. Some casters give longitudes from 0 to 360.
    s.HasPosition = ReadDouble(field(9), s.Latitude) && ReadDouble(field(10), s.Longitude) &&
                    std::fabs(s.Latitude) <= 90 && s.Longitude >= -180 && s.Longitude <= 360;
    // ReadDouble may already have written Latitude before Longitude failed, so both are set back
    // to 0.
    if (!s.HasPosition) s.Latitude = s.Longitude = 0;
    s.Nmea = field(11) == "1";
    s.Solution = ReadInt(field(12));
    s.Generator = field(13);
    s.Compression = field(14);
    // Only the first character is kept; an empty field leaves the default 'N'.
    if (!field(15).empty()) s.Authentication = field(15).front();
    s.Fee = field(16) == "Y";
    s.Bitrate = ReadInt(field(17));
    // Misc is the last field and may hold the separator itself.
    for (size_t i = 18; i < f.size(); ++i) {
        // Fields after 18 are joined again with ';', so parts "a" and "b" give Misc "a;b".
        if (i > 18) s.Misc += ';';
        s.Misc += f[i];
    }
    return s;
}

} // namespace

// Lines end at LF, and a final line without one is still read. Reading stops at ENDSOURCETABLE,
// which sets Complete; without that line every line is read and Complete stays false.
Sourcetable ParseSourcetable(std::string_view text) {
    Sourcetable table;
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        // Dropping the CR lets CR LF lines match "ENDSOURCETABLE" and keeps it out of the last
        // field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "ENDSOURCETABLE") {
            table.Complete = true;
            break;
        }
        if (!line.starts_with("STR;")) continue; // CAS, NET and anything unknown
        fields.clear();
        // "STR;A;B" splits into "STR", "A", "B", and a trailing ';' adds an empty last field; at
        // npos, substr takes the rest of the line.
        for (size_t start = 0;;) {
            const size_t semi = line.find(';', start);
            fields.push_back(line.substr(start, semi - start));
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
        // A record whose mountpoint field is empty is skipped.
        if (fields.size() < 2 || fields[1].empty()) continue;
        table.Streams.push_back(ReadStream(fields));
    }
    return table;
}

double GreatCircleKm(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
    const double lat1 = lat1Deg * kDegToRad;
    const double lat2 = lat2Deg * kDegToRad;
    const double dLat = lat2 - lat1;
    const double dLon = (lon2Deg - lon1Deg) * kDegToRad;
    // Haversine: stays accurate for points close together, which is what matters here.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push h a little above 1 for nearly opposite points, so it is capped to keep
    // asin within its domain.
    return 2.0 * kEarthMeanRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

// Each distance is computed once and stored with its stream. Streams without a position get
// INFINITY and sort after every finite distance. stable_sort keeps table order among equal keys,
// so positionless streams stay in table order.
void SortNearestFirst(std::vector<SourcetableStream>& streams, double latDeg, double lonDeg) {
    std::vector<std::pair<double, SourcetableStream>> keyed;
    keyed.reserve(streams.size());
    for (SourcetableStream& s : streams) {
        const double d =
            s.HasPosition ? GreatCircleKm(latDeg, lonDeg, s.Latitude, s.Longitude) : INFINITY;
        keyed.emplace_back(d, std::move(s));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // keyed holds exactly one entry for each stream, so this moves them all back in sorted order.
    for (size_t i = 0; i < streams.size(); ++i)
        streams[i] = std::move(keyed[i].second);
}

namespace {

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

// The table is copied, so sorting never reorders table.Streams.
std::vector<SourcetableRow> SourcetableRows(const Sourcetable& table,
                                            std::optional<RoverDegrees> rover) {
    std::vector<SourcetableStream> streams = table.Streams;
    if (rover) SortNearestFirst(streams, rover->Latitude, rover->Longitude);
    std::vector<SourcetableRow> rows;
    rows.reserve(streams.size());
    for (const SourcetableStream& s : streams) {
        SourcetableRow row{s.Mountpoint, s.Identifier, s.Format, {}, s.Nmea ? "yes" : "no", {}};
        if (s.HasPosition) {
            // Latitude -33.868 and longitude 151.209 give "33.87 S 151.21 E"; a 0-to-360 longitude
            // such as 200 shows as "200.00 E".
            row.Position = Fixed(std::fabs(s.Latitude), 2) + (s.Latitude < 0 ? " S " : " N ") +
                           Fixed(std::fabs(s.Longitude), 2) + (s.Longitude < 0 ? " W" : " E");
            if (rover) {
                const double km =
                    GreatCircleKm(rover->Latitude, rover->Longitude, s.Latitude, s.Longitude);
                // Under 100 km one decimal is shown: 12.34 gives "12.3 km", and 250.6 gives "251
                // km".
                row.Distance = Fixed(km, km < 100 ? 1 : 0) + " km";
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace veltrano
