// Sourcetable: the streams a caster lists (its STR records), and their order by distance.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

struct SourcetableStream {
    std::string Mountpoint;
    std::string Identifier;
    std::string Format;        // "RTCM 3.2"
    std::string FormatDetails; // "1005(10),1077(1)"
    int Carrier = 0;           // 0 none, 1 L1, 2 L1+L2
    std::string NavSystem;     // "GPS+GLO+GAL"
    std::string Network;
    std::string Country;
    double Latitude = 0; // degrees
    double Longitude = 0;
    bool HasPosition = false; // both numbers were readable
    bool Nmea = false;        // the caster wants GGA from the client
    int Solution = 0;         // 0 single base, 1 network
    std::string Generator;
    std::string Compression;
    char Authentication = 'N'; // N none, B basic, D digest
    bool Fee = false;
    int Bitrate = 0;
    std::string Misc;
};

struct Sourcetable {
    std::vector<SourcetableStream> Streams;
    bool Complete = false; // ENDSOURCETABLE came
};

// Reads the table's text (CR LF or LF lines); CAS, NET and unknown lines are passed over, and
// an STR line without a mountpoint too.
Sourcetable ParseSourcetable(std::string_view text);

// Kilometres between two points on a sphere of the Earth's mean radius.
double GreatCircleKm(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg);

// Nearest to the position first; streams without a position last, in table order.
void SortNearestFirst(std::vector<SourcetableStream>& streams, double latDeg, double lonDeg);

// One line of the sourcetable's list as the window shows it.
struct SourcetableRow {
    std::string Mountpoint;
    std::string Identifier;
    std::string Format;   // "RTCM 3.2"
    std::string Position; // "52.52 N 13.40 E"; empty when the table gives none
    std::string Nmea;     // "yes" when the caster wants the client's GGA
    std::string Distance; // "12.3 km" from the rover; empty without both positions
};

struct RoverDegrees {
    double Latitude = 0;
    double Longitude = 0;
};

// The table's streams nearest to `rover` first (in table order without one).
std::vector<SourcetableRow> SourcetableRows(const Sourcetable& table,
                                            std::optional<RoverDegrees> rover);

} // namespace veltrano
