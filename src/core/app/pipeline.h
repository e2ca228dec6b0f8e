// Pipeline: received bytes through the decoder of the protocol in force and its dispatch rows:
// protocol errors, the watchdog's "data heard", the receiver's answers while it is being
// synchronised, its version text, the NMEA file written beside binary data and, with
// the panels on, everything the panels show. The program, `veltrano-cli record` and
// `veltrano-cli stats` feed the same pipeline; what it asks of the world (bytes to send, a rate
// to set, a label to change, a window to open, a panel to repaint) comes back in a
// PipelineStep. The windows only draw what it holds.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "core/app/baud_search.h"
#include "core/app/protocol_kind.h"
#include "core/app/settings.h"
#include "core/attitude/attitude_data.h"
#include "core/attitude/attitude_display.h"
#include "core/attitude/attitude_input.h"
#include "core/geo/position_statistics.h"
#include "core/panels/connection_status.h"
#include "core/panels/height_series.h"
#include "core/panels/position_panel.h"
#include "core/panels/satellite_list.h"
#include "core/panels/solution_statistic.h"
#include "core/panels/time_mark_statistic.h"
#include "core/panels/used_points.h"
#include "core/panels/used_satellites.h"
#include "core/plot/plot_position.h"
#include "core/plot/point_base.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/frame_builder.h"
#include "core/protocols/nmea_file_writer.h"
#include "core/protocols/nmea_reader.h"
#include "core/rtcm/rtcm3.h"

namespace veltrano {

// How a version answer renames the file to record, while synchronising.
enum class VersionRename {
    None,
    UnlessChosen, // unless the user chose a file (NMEA, BINR)
    Always,       // BINR2
};

// The main window's panel boxes and the plot's boxes that decide which rows run.
struct PanelSwitches {
    bool Position = true;
    bool Statistic = true;
    bool Satellites = true;
    bool Visual = true;
    bool SkyView = true; // the plot's sky view
    bool Snr = true;     // the signal-to-noise strip
    bool CourseArrow = false;
    bool SpeedArrow = false;
};

// Which panels a step changed: they repaint from the pipeline's state.
enum PanelChange : unsigned {
    kPositionChanged = 1u << 0,
    kStatisticChanged = 1u << 1,
    kSatellitesChanged = 1u << 2, // used satellites and flags
    kStatusInfoChanged = 1u << 3, // the NMEA status line and the DBG values
    kSkyPublished = 1u << 4,      // a complete set of satellites in view
    kPlotPointAdded = 1u << 5,    // an accepted position: Plot.Current, stored in PlotPointBase
    kPlotCompose = 1u << 6,       // the plot puts its picture on the screen
    kUsedPointsChanged = 1u << 7,
    kBaseLineChanged = 1u << 8,
    kConnectionChanged = 1u << 9,
    kTimeMarkChanged = 1u << 10,
    kAttitudeChanged = 1u << 11,
    kHeightsChanged = 1u << 12, // a height for the HEIGHT strip, with every plotted point
};

// A window that a sentence opens the first time it comes (the window keeps its mark).
enum class PanelWindow { None, ConnectionStatus, TimeMarks, Attitude };

// The satellites panel's NMEA status line and DBG values, each as last set.
struct StatusInfoTexts {
    std::string Status = "not available";
    std::optional<std::string> Ratio, Cpu, Icb;
};

// The plot's newest position, as the accepted solutions leave it.
struct PlotState {
    double Latitude = 0;  // rad
    double Longitude = 0; // rad
    double Height = 0;    // m
    int32_t MapColourCode = 0;
    int32_t FixQuality = 0;
    float Course = 0; // degrees
    float Speed = 0;  // m/s (BINR, BINR2) or km/h (NMEA)
    // False until an accepted solution came: the fields above are then no position at all.
    bool HasPosition = false;
    // The position starts a new piece of the web map's line (set by whoever runs the pipeline,
    // from the solutions' times).
    bool AfterGap = false;
    // An interference or integrity event was open at this position (SetWatchEventOpen).
    bool DuringEvent = false;

    void Take(const PlotPosition& position);
};

// Heights of the accepted positions since the run began, for the height strip's summary.
struct HeightTrack {
    int32_t Count = 0;
    double Last = 0, Min = 0, Max = 0; // m

    void Add(double height);
};

// The time-mark window: its labels as last set and the chart's points.
struct TimeMarkState {
    // The chart drops its oldest point for each new one beyond this.
    static constexpr size_t kMaxPoints = 10000;
    TimeMarkStatistic Statistic;
    TimeMarkTexts Texts;
    // Ascending in the counter: a counter that starts again lower goes to the front and is the
    // first to be dropped.
    std::deque<TimeMarkPoint> Points;
    int32_t Events = 0;

    void AddPoint(const TimeMarkPoint& point);
    // Forgets every event and point; the labels keep their texts.
    void Clear();
};

// What one decoder result asks for, and what the caller carries out, in this order: count the
// error, reset the watchdog, send, set rates, labels, then the panels' rows of Message, and
// last the pace of a solution.
struct PipelineStep {
    // The decoder's result: an NMEA sentence kind, a BINR or BINR2 message number, -1 for a
    // rejected sentence or frame.
    int Message = 0;
    uint32_t Rejected = 0;    // errors: one per rejected sentence or frame, or byte of noise
    bool DataHeard = false;   // the watchdog's silence count starts again
    bool Solution = false;    // a navigation solution outside synchronisation
    Bytes Send;               // to the receiver at once
    std::string SendNmeaText; // Send's text when it is an NMEA command, for the send line
    // An NMEA receiver heard at a search candidate's rate: the baud selector shows it.
    std::optional<int> BaudToSelect;
    // A binary receiver moved its port to the selected rate (the searched one here): ours
    // follows.
    std::optional<int> PortBaud;
    std::optional<std::string> DeviceText; // new text of the device line
    bool RawDataAvailable = false;         // the receiver takes debug-data commands
    VersionRename Rename = VersionRename::None;
    bool SyncSucceeded = false; // a binary receiver's version ends synchronisation

    // The panel rows (with the panels on only).
    unsigned Changed = 0; // PanelChange bits
    // The solution the statistic took in, whatever the plot's box: export and report keep it.
    std::optional<AcceptedSolution> Accepted;
    PanelWindow Open = PanelWindow::None;
    // The attitude input taken, and whether it is the inertial kind (else heading).
    std::optional<AttitudeTake> Attitude;
    bool AttitudeInertial = false;
    bool Alarm = false; // an old solution: the tone and beep when sound is on
};

// How the NMEA solution is taken: from whichever sentence the receiver sends (GNS first, then
// GGA, then RMC) or from one kind only. The values are the reader's own codes.
enum class NmeaPositionSource : int32_t { Auto = 0, Gga = 2, Rmc = 3, Gns = 10 };

class Pipeline {
public:
    // The NMEA file writer and the baud search are driven by whoever runs the link: they stay
    // open to it.
    NmeaFileWriter NmeaFile;
    // The baud search of the synchronisation in progress.
    BaudSearch Sync;

    // The panel rows run only when this is set; recording and conversion leave it off.
    void SetPanelsOn(bool on) { PanelRowsOn = on; }
    // The boxes that decide which panel rows run, from the next result on.
    void SetPanelSwitches(const PanelSwitches& switches) { Boxes = switches; }
    // Fast play with sound off: the texts of the position and satellites panels wait until
    // they are read (painted).
    void SetDeferPosition(bool defer) { DeferTexts = defer; }

    // The decoders, as the last byte left them.
    const NmeaReader& Nmea() const { return Decoders.Nmea; }
    const BinrDecoder& Binr() const { return Decoders.Binr; }
    const Binr2Decoder& Binr2() const { return Decoders.Binr2; }

    // What the panels show.
    const PositionPanel& Position() const { return Panels.Position; }
    const SolutionStatistic& SolutionStats() const { return Panels.SolutionStats; }
    // Running means, shared by the statistic and the base line.
    const PositionStatistics& PositionMeans() const { return Panels.PositionMeans; }
    const UsedSatelliteState& UsedSatellites() const { return Panels.UsedSatellites; }
    // The satellites panel's texts, every field set; built first when a solution's wait.
    const SatellitePanelTexts& SatelliteTexts() const;
    const StatusInfoTexts& StatusInfo() const { return Panels.StatusInfo; }
    const SatelliteList& Sky() const { return Panels.Sky; }
    const UsedPoints& UsedPointCounts() const { return Panels.UsedPointCounts; }
    const PointBase& PlotPointBase() const { return Panels.PlotPointBase; }
    const PlotState& Plot() const { return Panels.Plot; }
    const HeightTrack& Heights() const { return Panels.Heights; }
    const HeightSeries& HeightStrip() const { return Panels.HeightStrip; }
    const ConnectionStatusTexts& Connection() const { return Panels.Connection; }
    const TimeMarkState& TimeMarks() const { return Panels.TimeMarks; }
    const AttitudeData& Attitude() const { return Panels.Attitude; }
    const AttitudePlotValues& AttitudePlot() const { return Panels.AttitudePlot; }

    // A run starts: used satellites cleared, sky list and heights emptied, the point base
    // allocated anew for maxPoints (false when that fails: the plot stores nothing).
    bool ClearRunPanels(int32_t maxPoints);
    // The plot's point base alone starts again, empty, for PlotPointLimit().
    bool ClearPlotPoints();
    // The point base's capacity at its next allocation: the settings' MaxPoints, as the options
    // window last set it. A change leaves the current points as they are.
    int32_t PlotPointLimit() const { return PointLimit; }
    void SetPlotPointLimit(int32_t maxPoints) { PointLimit = maxPoints; }
    // Whether the run's watch has an event open: the positions from the next on carry it.
    void SetWatchEventOpen(bool open) { WatchEventOpen = open; }
    // The statistic (with the base-line mean) starts again.
    void ResetStatistic();
    // Which solutions the statistic takes in from the next one on.
    void SetStatisticFilter(const StatisticFilter& filter);
    // The used-points counts start again, and with them the base line's mean.
    void ClearUsedPointCounts();
    // Whether the used-points counter counts solutions of `type`.
    void SetUsedPointTypeIncluded(int type, bool included);
    // The time-mark window forgets its events and chart; its labels keep their texts.
    void ClearTimeMarks();
    // The satellites panel's NMEA status line goes back to "not available".
    void ClearNmeaStatus();
    // The sky list the plot and the S/N strip show is emptied.
    void ClearSky();
    // The HEIGHT strip starts again empty, as the plot's picture does.
    void WipeHeightStrip();
    // The plot's reference height (m), which the HEIGHT strip measures from.
    void SetHeightReference(double metres);
    // Replaces the satellites panel's texts as a whole.
    void SetSatelliteTexts(SatellitePanelTexts texts);
    // Whether the newest accepted position starts a new piece of the web map's line: the point
    // base marks its newest point so when `gap`, and a position `step` added keeps the answer.
    void MarkTrackGap(const PipelineStep& step, bool gap);

    // Which NMEA sentence completes a solution.
    void SetNmeaPositionSource(NmeaPositionSource source);
    // The DLE mark of NMEA debug data is taken as seen: the next one sets it again.
    void ForgetNmeaDebugData();

    // The attitude window's own steps (a source chosen, a heading view): the last attitude
    // sentence of `source`, or the last BINR heading, taken again.
    AttitudeTake RetakeAttitudeSentence(int source);
    AttitudeTake RetakeBinrHeading();
    // What the attitude window shows of the newest input in `mode` (0 inertial, else heading),
    // moving its model; the input then counts as shown.
    AttitudeDisplay ShowAttitude(int mode, AttitudeModel& model, Rgb pitchColour);

    // In the order the runs reset them: BINR, NMEA, BINR2.
    void ResetDecoders();

    // The result of an RTCM 3 frame whose payload names no message (type 0).
    static constexpr int kRtcm3Untyped = 4096;

    // One chunk of a stream through the decoder of `protocol`, the one way every reader of a
    // stream feeds it. onResult(used, result, count) comes for each non-zero decoder result,
    // `used` being the chunk's bytes taken so far; `count` > 1 stands for that many rejected
    // bytes in a row (a BINR2 run of bytes that cannot start a frame, passed over at once).
    // onResult returns false to leave the rest of the chunk unfed (a jump inside it); RTCM 3
    // frames, found by a scanner that holds partial frames, always come to the chunk's end.
    // Returns the bytes taken.
    template <typename OnResult>
    size_t FeedDecoder(ProtocolKind protocol, std::span<const uint8_t> chunk, OnResult&& onResult);
    // The same through dispatch: onStep(used, step) for each decoder result. `syncing` is a
    // bool, or a function asked at each result (a search may end inside a chunk).
    template <typename Syncing, typename OnStep>
    size_t Feed(ProtocolKind protocol, std::span<const uint8_t> chunk, Syncing&& syncing,
                OnStep&& onStep) {
        return FeedDecoder(protocol, chunk, [&](size_t used, int result, uint32_t count) {
            bool searching = false;
            if constexpr (std::is_invocable_r_v<bool, Syncing>) {
                searching = syncing();
            } else {
                searching = syncing;
            }
            PipelineStep step = Dispatch(protocol, result, searching);
            if (count > 1) step.Rejected = count;
            return onStep(used, step);
        });
    }
    // The rows of a non-zero decoder result; `syncing` while the receiver is being
    // synchronised (no panel rows, no NMEA file, the search's answers instead).
    PipelineStep Dispatch(ProtocolKind protocol, int result, bool syncing);
    PipelineStep DispatchNmea(int kind, bool syncing);
    PipelineStep DispatchBinr(int message, bool syncing);
    PipelineStep DispatchBinr2(int message, bool syncing);

    // The device line's text of the last version message of each protocol.
    std::string NmeaVersionText() const;
    std::string BinrVersionText() const;
    std::string Binr2VersionText() const;

    // RTCM 3 frames dispatched since the decoders were reset, bad ones included.
    uint64_t Rtcm3Frames() const { return Rtcm3FrameCount; }

    // Whether the last NMEA sentence completes a solution under the chosen position source.
    bool NmeaSolution(int kind) const;

    // The newest solution's place (radians, metres), for what passes it on (the GGA of an
    // NTRIP client, a caster's table); nothing while the receiver reports no fix.
    std::optional<PlotPosition> FixPosition(ProtocolKind protocol) const;
    // The receiver's solution interval as the protocol's decoder measured it, ms.
    int32_t IntervalMs(ProtocolKind protocol) const;

private:
    Rtcm3Scanner Rtcm3;
    uint64_t Rtcm3FrameCount = 0;

    // Tests that draw a state no recording reaches set it through this (tests/support).
    friend struct PipelineTestAccess;

    struct DecoderSet {
        NmeaReader Nmea;
        BinrDecoder Binr;
        Binr2Decoder Binr2;
    };
    struct PanelState {
        PositionPanel Position;
        SolutionStatistic SolutionStats;
        PositionStatistics PositionMeans;
        UsedSatelliteState UsedSatellites;
        StatusInfoTexts StatusInfo;
        SatelliteList Sky;
        UsedPoints UsedPointCounts;
        PointBase PlotPointBase;
        PlotState Plot;
        HeightTrack Heights;
        HeightSeries HeightStrip;
        ConnectionStatusTexts Connection;
        TimeMarkState TimeMarks;
        AttitudeData Attitude;
        AttitudePlotValues AttitudePlot;
    };
    DecoderSet Decoders;
    PanelState Panels;
    bool PanelRowsOn = false;
    PanelSwitches Boxes;
    bool DeferTexts = false;
    int32_t PointLimit = Settings().MaxPoints;
    bool WatchEventOpen = false;

    void NmeaPanelRows(int kind, PipelineStep& step);
    void BinrPanelRows(int message, bool syncing, PipelineStep& step);
    void Binr2PanelRows(int message, bool syncing, PipelineStep& step);
    void TakeSatelliteTexts(SatellitePanelTexts texts, PipelineStep& step);

    mutable SatellitePanelTexts SatelliteShown = ClearedSatelliteTexts();
    // The BINR2 solution whose satellite texts wait (SetDeferPosition).
    struct PendingSatellites {
        Binr2Pvt Pvt;
        Binr2SatMasks Masks;
    };
    mutable std::optional<PendingSatellites> SatellitesWaiting;
    void TakeStatistic(const StatisticUpdate& update, PipelineStep& step);
    void TakeAttitude(AttitudeTake take, bool inertial, PipelineStep& step);
};

template <typename OnResult>
size_t Pipeline::FeedDecoder(ProtocolKind protocol, std::span<const uint8_t> chunk,
                             OnResult&& onResult) {
    const uint8_t* data = chunk.data();
    const size_t length = chunk.size();
    size_t i = 0;
    switch (protocol) {
    case kProtocolNmea:
        // Whole runs of a line's plain bytes at a time.
        while (i < length) {
            size_t used = 0;
            const int kind = Decoders.Nmea.FeedRun(data + i, length - i, used);
            i += used;
            if (kind != 0 && !onResult(i, kind, 1u)) break;
        }
        break;
    case kProtocolBinr:
        while (i < length) {
            const int message = Decoders.Binr.FeedByte(data[i++]);
            if (message != 0 && !onResult(i, message, 1u)) break;
        }
        break;
    case kProtocolBinr2: {
        // Noise can only start where the framer is idle: after a result (or at the start).
        bool mayIdle = true;
        while (i < length) {
            if (mayIdle) {
                if (const size_t noise = Decoders.Binr2.NoiseRun(data + i, length - i)) {
                    i += noise;
                    if (!onResult(i, -1, static_cast<uint32_t>(noise))) break;
                    continue;
                }
                mayIdle = false;
            }
            const int message = static_cast<int16_t>(Decoders.Binr2.FeedByte(data[i++]));
            if (message != 0) {
                mayIdle = true;
                if (!onResult(i, message, 1u)) break;
            }
        }
        break;
    }
    case kProtocolRtcm3: {
        const uint64_t start = Rtcm3.Fed();
        Rtcm3.Feed(chunk, [&](const Rtcm3Frame& frame) {
            const int result = !frame.CrcGood           ? -1
                               : frame.MessageType == 0 ? kRtcm3Untyped
                                                        : frame.MessageType;
            const uint64_t end = frame.Offset + kRtcm3HeaderSize + frame.Length + kRtcm3CrcSize;
            onResult(static_cast<size_t>(end - start), result, 1u);
        });
        i = length;
        break;
    }
    }
    return i;
}

} // namespace veltrano
