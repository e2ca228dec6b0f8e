// Settings: the user settings kept in "veltrano.ini", read at start and written at exit.
#include "core/app/settings.h"

#include <algorithm>

#include "core/plot/map_tile_source.h"

namespace veltrano {

namespace {

// Section names of the ini file; each key is read and written under the same section.
constexpr const char* kPosition = "Position";
constexpr const char* kPort = "Port";
constexpr const char* kOther = "Other";
constexpr const char* kMisc = "Misc";
constexpr const char* kChecked = "Checked";
constexpr const char* kNtrip = "Ntrip";

// Upper bounds the reader applies; they match the ranges documented on the Settings fields.
constexpr int kMaxBaudIndex = 8; // index 9, "custom", is never restored
constexpr int kMaxProtocolIndex = 2;
constexpr int kMaxAltSteps = 35;
constexpr int kMaxZoom = 28;
constexpr int kMaxPointsLimit = 999999; // the six digits of the Options edit
constexpr int kMinCacheMegabytes = 16;
constexpr int kMaxCacheMegabytes = 4096;
constexpr int kMaxGgaEvery = 3600;
constexpr int kMaxServePort = 65535;
constexpr int kMaxServeClients = 100;

std::optional<int> OptionalInt(const IniFile& ini, const char* section, const char* key) {
    // Two reads with different defaults tell a missing or unparsable value from a stored one.
    const int a = ini.GetInt(section, key, 0);
    // A missing key gives a = 0 and b = 1, hence std::nullopt, while a stored 0 gives 0 twice and
    // is kept.
    const int b = ini.GetInt(section, key, 1);
    if (a != b) return std::nullopt;
    return a;
}

// Out-of-range indexes reset to 0 rather than being clamped, so 12 with a maximum of 8 gives 0,
// not 8.
int IndexOrZero(int index, int maxIndex) {
    return index < 0 || index > maxIndex ? 0 : index;
}

} // namespace

Settings ReadSettings(const IniFile& ini) {
    // Holds each field's default, used as the fallback for every key read below.
    const Settings defaults;
    Settings s;
    // std::nullopt here lets the window side centre the window.
    s.Left = OptionalInt(ini, kPosition, "Left");
    s.Top = OptionalInt(ini, kPosition, "Top");
    // Index 9, "custom", and anything above it comes back as 0.
    s.BaudComboBoxIndex =
        IndexOrZero(ini.GetInt(kPort, "BaudComboBox", defaults.BaudComboBoxIndex), kMaxBaudIndex);
    // An index outside the list would leave no protocol decoding at all; NMEA is the safe choice.
    s.ProtComboBoxIndex = IndexOrZero(ini.GetInt(kPort, "ProtComboBox", defaults.ProtComboBoxIndex),
                                      kMaxProtocolIndex);
    s.RawDataChecked = ini.GetBool(kPort, "RawDataCheckBox", defaults.RawDataChecked);
    s.AllComChecked = ini.GetBool(kPort, "AllComItem", defaults.AllComChecked);
    s.TcpHost = ini.GetString(kPort, "tcp_host", defaults.TcpHost);
    s.TcpPort = ini.GetString(kPort, "tcp_port", defaults.TcpPort);
    // Clamped rather than reset: 50 gives 35 and −3 gives 0.
    s.StoredMaxAlt =
        std::clamp(ini.GetInt(kOther, "maxAltUpDown", defaults.StoredMaxAlt), 0, kMaxAltSteps);
    s.StoredR = std::clamp(ini.GetInt(kOther, "RUpDown", defaults.StoredR), 0, kMaxZoom);
    s.RefLatitude = ini.GetDouble(kOther, "b_fix", defaults.RefLatitude);
    s.RefLongitude = ini.GetDouble(kOther, "l_fix", defaults.RefLongitude);
    s.RefHeight = ini.GetDouble(kOther, "h_fix", defaults.RefHeight);
    // Presence of either the b_fix or the l_fix key decides this; h_fix alone does not count.
    s.HasReference = ini.Get(kOther, "b_fix").has_value() || ini.Get(kOther, "l_fix").has_value();
    s.StoredAllSat = ini.GetBool(kOther, "AllSat", defaults.StoredAllSat);
    s.StaticMapHost = ini.GetString(kOther, "StaticMapHost", defaults.StaticMapHost);
    s.MapBackground = ini.GetBool(kOther, "MapBackground", defaults.MapBackground);
    s.MapTileUrl = ini.GetString(kOther, "MapTileUrl", defaults.MapTileUrl);
    // An Invalid URL falls back to the default, which WriteSettings then stores in its place.
    if (ClassifyMapTileSource(s.MapTileUrl) == MapTileSourceKind::Invalid)
        s.MapTileUrl = defaults.MapTileUrl;
    s.MapTileAttribution = ini.GetString(kOther, "MapTileAttribution", defaults.MapTileAttribution);
    // Clamped to the cache limits, so 8 gives 16 and 10000 gives 4096.
    s.MapCacheMegabytes = std::clamp(ini.GetInt(kOther, "MapCacheMB", defaults.MapCacheMegabytes),
                                     kMinCacheMegabytes, kMaxCacheMegabytes);
    s.SoundEnabled = ini.GetBool(kMisc, "soundEnabled", defaults.SoundEnabled);
    const int maxPoints = ini.GetInt(kMisc, "max_points", defaults.MaxPoints);
    // A negative value falls back to the default of 10000, a larger one is cut to 999999, and 0 is
    // kept.
    s.MaxPoints = maxPoints < 0 ? defaults.MaxPoints : std::min(maxPoints, kMaxPointsLimit);
    s.PositionChecked = ini.GetBool(kChecked, "PositionCheckBox", defaults.PositionChecked);
    s.StatisticChecked = ini.GetBool(kChecked, "StatisticCheckBox", defaults.StatisticChecked);
    s.SatellitesChecked = ini.GetBool(kChecked, "SatellitesCheckBox", defaults.SatellitesChecked);
    s.VisualChecked = ini.GetBool(kChecked, "VisualCheckBox", defaults.VisualChecked);
    s.ProfileChecked = ini.GetBool(kChecked, "ProfileCheckBox", defaults.ProfileChecked);
    s.SnrChecked = ini.GetBool(kChecked, "SNRCheckBox", defaults.SnrChecked);
    s.AlertsChecked = ini.GetBool(kChecked, "AlertsCheckBox", defaults.AlertsChecked);
    s.AlertsOpenOnEvent = ini.GetBool(kMisc, "alertsOpenOnEvent", defaults.AlertsOpenOnEvent);
    s.SkySnrLayer = ini.GetBool(kOther, "SkySnrLayer", defaults.SkySnrLayer);
    s.NtripUrl = ini.GetString(kNtrip, "NtripUrl", defaults.NtripUrl);
    // Any value other than exactly 1, including 0 or 3, gives version 2.
    s.NtripVersion = ini.GetInt(kNtrip, "NtripVersion", defaults.NtripVersion) == 1 ? 1 : 2;
    // 0 is within the range and is kept, meaning no GGA uploads.
    s.NtripGgaEvery =
        std::clamp(ini.GetInt(kNtrip, "NtripGgaEvery", defaults.NtripGgaEvery), 0, kMaxGgaEvery);
    s.ServeAddress = ini.GetString(kNtrip, "ServeAddress", defaults.ServeAddress);
    const int port = ini.GetInt(kNtrip, "ServePort", defaults.ServePort);
    // Out-of-range ports are replaced rather than clamped, so 70000 gives 2101, not 65535.
    s.ServePort = port < 1 || port > kMaxServePort ? defaults.ServePort : port;
    // Clamped so at least one client is allowed: 0 gives 1 and 500 gives 100.
    s.ServeMaxClients = std::clamp(ini.GetInt(kNtrip, "ServeMaxClients", defaults.ServeMaxClients),
                                   1, kMaxServeClients);
    s.CasterMount = ini.GetString(kNtrip, "CasterMount", defaults.CasterMount);
    s.CasterUser = ini.GetString(kNtrip, "CasterUser", defaults.CasterUser);
    return s;
}

void WriteSettings(const Settings& s, IniFile& ini) {
    // When Left or Top is empty, no key is written, so any value already in ini stays as it was.
    if (s.Left) ini.SetInt(kPosition, "Left", *s.Left);
    if (s.Top) ini.SetInt(kPosition, "Top", *s.Top);
    ini.SetInt(kPort, "BaudComboBox", s.BaudComboBoxIndex);
    ini.SetInt(kPort, "ProtComboBox", s.ProtComboBoxIndex);
    ini.SetBool(kPort, "RawDataCheckBox", s.RawDataChecked);
    ini.SetBool(kPort, "AllComItem", s.AllComChecked);
    ini.Set(kPort, "tcp_host", s.TcpHost);
    ini.Set(kPort, "tcp_port", s.TcpPort);
    ini.SetInt(kOther, "maxAltUpDown", s.StoredMaxAlt);
    ini.SetInt(kOther, "RUpDown", s.StoredR);
    // Without a reference, nothing is written, so b_fix, l_fix and h_fix keys already in ini keep
    // their old values.
    if (s.HasReference) {
        ini.SetDouble(kOther, "b_fix", s.RefLatitude);
        ini.SetDouble(kOther, "l_fix", s.RefLongitude);
        ini.SetDouble(kOther, "h_fix", s.RefHeight);
    }
    ini.SetBool(kOther, "AllSat", s.StoredAllSat);
    ini.Set(kOther, "StaticMapHost", s.StaticMapHost);
    ini.SetBool(kOther, "MapBackground", s.MapBackground);
    // Written as held; ReadSettings has already replaced an unusable URL with the default.
    ini.Set(kOther, "MapTileUrl", s.MapTileUrl);
    ini.Set(kOther, "MapTileAttribution", s.MapTileAttribution);
    ini.SetInt(kOther, "MapCacheMB", s.MapCacheMegabytes);
    // SkySnrLayer is written with the Other section before Misc, which keeps the sections in file
    // order for an empty IniFile.
    ini.SetBool(kOther, "SkySnrLayer", s.SkySnrLayer);
    ini.SetBool(kMisc, "soundEnabled", s.SoundEnabled);
    ini.SetInt(kMisc, "max_points", s.MaxPoints);
    ini.SetBool(kMisc, "alertsOpenOnEvent", s.AlertsOpenOnEvent);
    ini.SetBool(kChecked, "PositionCheckBox", s.PositionChecked);
    ini.SetBool(kChecked, "StatisticCheckBox", s.StatisticChecked);
    ini.SetBool(kChecked, "SatellitesCheckBox", s.SatellitesChecked);
    ini.SetBool(kChecked, "VisualCheckBox", s.VisualChecked);
    ini.SetBool(kChecked, "ProfileCheckBox", s.ProfileChecked);
    ini.SetBool(kChecked, "SNRCheckBox", s.SnrChecked);
    ini.SetBool(kChecked, "AlertsCheckBox", s.AlertsChecked);
    // The Ntrip section comes last. No password key is written here.
    ini.Set(kNtrip, "NtripUrl", s.NtripUrl);
    ini.SetInt(kNtrip, "NtripVersion", s.NtripVersion);
    ini.SetInt(kNtrip, "NtripGgaEvery", s.NtripGgaEvery);
    ini.Set(kNtrip, "ServeAddress", s.ServeAddress);
    ini.SetInt(kNtrip, "ServePort", s.ServePort);
    ini.SetInt(kNtrip, "ServeMaxClients", s.ServeMaxClients);
    ini.Set(kNtrip, "CasterMount", s.CasterMount);
    ini.Set(kNtrip, "CasterUser", s.CasterUser);
}

} // namespace veltrano
