// Settings: the user settings kept in "veltrano.ini", read at start and written at exit.
#pragma once

#include <optional>
#include <string>

#include "core/app/ini_file.h"
#include "core/plot/map_tile_url.h"

namespace veltrano {

inline constexpr const char* kSettingsFileName = "veltrano.ini";

// One field per key of the settings file, with the value a missing or unusable key gives.
struct Settings {
    // Main window position in screen pixels; std::nullopt centres the window on the screen,
    // which only the window side can compute.
    std::optional<int> Left;
    std::optional<int> Top;
    int BaudComboBoxIndex = 0; // selected index of BaudComboBox, 0 ... 8 ("4800" ... )
    int ProtComboBoxIndex = 0; // selected index of ProtComboBox, a ProtocolKind
    bool RawDataChecked = false;
    bool AllComChecked = false;
    std::string TcpHost = "localhost";
    std::string TcpPort = "8080";
    int StoredMaxAlt = 9;    // height profile scale step, 0 ... 35
    int StoredR = 22;        // scatter plot zoom level, 0 ... 28
    double RefLatitude = 0;  // radians
    double RefLongitude = 0; // radians
    double RefHeight = 0;    // metres
    // False when the file holds no reference (no b_fix or l_fix key): the first accepted solution
    // then becomes the reference, and none is written back until one is set.
    bool HasReference = false;
    bool StoredAllSat = false;
    // Host of the map service's static map endpoint, optionally with ":port" (and "http://" for
    // a loopback test server); the scatter plot's map background is fetched from it.
    std::string StaticMapHost; // empty: no map service configured, the logo stays
    // The plot's menu item "Map": a map under the plot instead of the black ground.
    bool MapBackground = false;
    // Where both maps take their tiles: an XYZ tile URL template, in which "{key}" stands for the
    // map service key (filled in only when tiles are fetched, never stored here), or the absolute
    // path of a tile folder or of an ".mbtiles" file (ClassifyMapTileSource).
    std::string MapTileUrl = kDefaultMapTileUrl;
    // Attribution shown, as plain text, for tiles from a server other than the default one.
    std::string MapTileAttribution;
    // Size cap of the tile cache on disk shared by both maps, in megabytes (16 ... 4096).
    int MapCacheMegabytes = 256;
    bool SoundEnabled = false;
    int MaxPoints = 10000; // point-base capacity, 0 ... 999999
    bool PositionChecked = false;
    bool StatisticChecked = false;
    bool SatellitesChecked = false;
    bool VisualChecked = false;
    bool ProfileChecked = false;
    bool SnrChecked = false;
    bool AlertsChecked = false;
    // The ALERTS window opens by itself on the first event of the watch.
    bool AlertsOpenOnEvent = false;
    // The sky view's layer of S/N over the sky (the run's 5° cells) under the satellites.
    bool SkySnrLayer = false;
    // The NTRIP client and the stream sharing server; their passwords are kept apart
    // (secret store or owner-only file), never here.
    std::string NtripUrl;   // "ntrip://user@host:port/MOUNT"; empty: none typed yet
    int NtripVersion = 2;   // 1 or 2
    int NtripGgaEvery = 10; // seconds between GGA uploads, 0 ... 3600; 0: none
    std::string ServeAddress = "127.0.0.1";
    int ServePort = 2101;    // 1 ... 65535
    int ServeMaxClients = 5; // 1 ... 100
    std::string CasterMount; // empty: the raw stream, no caster
    std::string CasterUser;  // empty: no authorization asked

    bool operator==(const Settings&) const = default;
};

// Reads every key; a missing or unparsable value gives the field's default. Values outside
// what the controls can show are brought back: BaudComboBoxIndex and ProtComboBoxIndex outside
// their lists give 0 ("4800", NMEA); StoredMaxAlt and StoredR are clamped to their ranges; a
// negative MaxPoints gives 10000 and one above 999999 gives 999999; a MapTileUrl that is neither an
// http(s) tile template nor an absolute local path (ClassifyMapTileSource) gives the default
// server; an NtripVersion other than 1 gives 2, and a ServePort outside 1 ... 65535 gives
// 2101, and the other NTRIP and sharing numbers are clamped.
Settings ReadSettings(const IniFile& ini);

// Writes every key; into an empty IniFile in the file's order (Position, Port, Other, Misc,
// Checked, Ntrip). Keys already in `ini` change in place and its other sections and keys stay as
// they are. Left and Top are written only when they hold a value, the reference only with
// HasReference.
void WriteSettings(const Settings& settings, IniFile& ini);

} // namespace veltrano
