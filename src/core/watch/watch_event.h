// WatchEvent: one interference or integrity event the watch found, and its JSON line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/review/utc_time.h"

namespace veltrano {

// The kinds the detectors name their events by.
inline constexpr std::string_view kWatchSnrDrop = "snr-drop";            // jamming
inline constexpr std::string_view kWatchSkyCountDrop = "sky-count-drop"; // jamming or blockage
inline constexpr std::string_view kWatchSnrUniform = "snr-uniform";      // spoofing
inline constexpr std::string_view kWatchSnrRise = "snr-rise";            // spoofing
inline constexpr std::string_view kWatchPositionJump = "position-jump";  // spoofing
inline constexpr std::string_view kWatchTimeJump = "time-jump";          // spoofing
inline constexpr std::string_view kWatchSkyJump = "sky-jump";            // spoofing
inline constexpr std::string_view kWatchFixLost = "fix-lost";            // integrity
inline constexpr std::string_view kWatchRtkLost = "rtk-lost";            // integrity
inline constexpr std::string_view kWatchDop = "dop";                     // integrity
inline constexpr std::string_view kWatchDiffAge = "diff-age";            // integrity

inline constexpr std::array<std::string_view, 11> kWatchKinds = {
    kWatchSnrDrop,      kWatchSkyCountDrop, kWatchSnrUniform, kWatchSnrRise,
    kWatchPositionJump, kWatchTimeJump,     kWatchSkyJump,    kWatchFixLost,
    kWatchRtkLost,      kWatchDop,          kWatchDiffAge};

// Whether a kind is a sign of jamming or of spoofing (the others are integrity and blockage).
bool IsJammingKind(std::string_view kind);
bool IsSpoofingKind(std::string_view kind);

// What an event kind means, in a sentence for a surveyor ("" for a kind not named above).
std::string_view WatchKindDescription(std::string_view kind);

enum class WatchSeverity { Info, Warning, Severe };
std::string_view WatchSeverityName(WatchSeverity severity);

struct WatchEvent {
    int Id = 0; // the same for the line that opens an event and the one that closes it
    std::string Kind;
    WatchSeverity Severity = WatchSeverity::Warning;
    // Receiver time (corrected by the clock jumps the watch found), and the computer's clock in
    // seconds when the watch took the step.
    SolutionTime Start;
    double StartWallS = 0;
    std::optional<SolutionTime> End; // none while the event is open
    std::optional<double> EndWallS;
    // Evidence: the band (1 or 2; 0 where it does not apply), the satellites concerned ("G05",
    // "R12", ...) and named figures whose names carry their unit ("mean_drop_db", "jump_m").
    int Band = 0;
    std::vector<std::string> Satellites;
    std::vector<std::pair<std::string, double>> Figures;

    bool Open() const { return !End.has_value(); }
    // A figure by name; none when the event has no such figure.
    std::optional<double> Figure(std::string_view name) const;
};

// One JSON object on one line, no line end: {"id":..,"kind":..,"start":..,"end":..|null,
// "start_wall":..,"end_wall":..|null,"severity":..,"band":..,"satellites":[..],figures...}.
// Times are "YYYY-MM-DDTHH:MM:SS.sssZ", or "HH:MM:SS.sss" for a stream without a date; null
// when the receiver gave no time. Without `wallTimes` the computer's clock is left out (a
// document that must read the same on every run).
std::string WatchEventJson(const WatchEvent& event, bool wallTimes = true);
// One line for a person: "12:00:05.000 .. 12:00:09.000 warning snr-drop band 1: G05 G07 ...".
std::string WatchEventText(const WatchEvent& event);

} // namespace veltrano
