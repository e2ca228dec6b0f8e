// The pipeline's dispatch rows that need no screen, for NMEA, BINR and BINR2.
#include "core/app/pipeline.h"

#include <cstdio>

#include "core/app/protocol_switch.h"

namespace veltrano {

namespace {

// "%c%c.%c%c" of the first four characters of a field, ending where the field ends, as the
// text of a C format ends at its first zero character.
std::string VersionDigits(std::string_view field) {
    // Zero-filled, so a field shorter than four characters leaves zero characters behind. "0123"
    // gives "01.23", while "01" gives "01." followed by two zeros.
    char c[4] = {};
    for (size_t i = 0; i < 4 && i < field.size(); ++i)
        c[i] = field[i];
    return std::string{c[0], c[1], '.', c[2], c[3]};
}

std::string UpToZero(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

} // namespace

void Pipeline::ResetDecoders() {
    Decoders.Binr.Reset();
    Decoders.Nmea.Reset();
    Decoders.Binr2.Reset();
    Rtcm3.Reset();
    // Zeroed here, so Rtcm3Frames counts from the last reset.
    Rtcm3FrameCount = 0;
}

std::string Pipeline::NmeaVersionText() const {
    // Fields 2 and 3 are always used; fields 4 and 5 only when the sentence has at least five
    // fields.
    const int fields = Decoders.Nmea.FieldCount(kSentenceVer);
    std::string text = std::string(Decoders.Nmea.Field(kSentenceVer, 2)) + " " +
                       VersionDigits(Decoders.Nmea.Field(kSentenceVer, 3));
    if (fields >= 5) {
        text += "  " + std::string(Decoders.Nmea.Field(kSentenceVer, 4)) + " " +
                VersionDigits(Decoders.Nmea.Field(kSentenceVer, 5));
    }
    // The cut is made on the whole text, so a field 3 of "01" ends the text at "01.", dropping the
    // second name and version too.
    return UpToZero(text);
}

std::string Pipeline::BinrVersionText() const {
    return std::string(Decoders.Binr.Version().VersionText.data());
}

std::string Pipeline::Binr2VersionText() const {
    const Binr2Version& v = Decoders.Binr2.Version();
    char text[96];
    std::snprintf(text, sizeof text, "%s %s.%s %s", v.DeviceName.data(), v.VersionMajor.data(),
                  v.VersionMinor.data(), v.BuildText.data());
    return text;
}

// Under Auto, once GNS sentences have come, only GNS completes a solution. With GGA but no GNS,
// GGA completes and RMC does not. With neither, GGA, RMC and GNS all complete. A fixed source
// accepts only its own kind.
bool Pipeline::NmeaSolution(int kind) const {
    const auto source = static_cast<NmeaPositionSource>(Decoders.Nmea.PositionSource());
    const bool automatic = source == NmeaPositionSource::Auto;
    switch (kind) {
    case kSentenceGga:
        return (automatic && Decoders.Nmea.GnsCount() == 0) || source == NmeaPositionSource::Gga;
    case kSentenceRmc:
        return (automatic && Decoders.Nmea.GgaCount() == 0 && Decoders.Nmea.GnsCount() == 0) ||
               source == NmeaPositionSource::Rmc;
    case kSentenceGns:
        return automatic || source == NmeaPositionSource::Gns;
    default:
        return false;
    }
}

PipelineStep Pipeline::DispatchNmea(int k, bool syncing) {
    PipelineStep step;
    step.Message = k;
    // kSentenceNone returns without DataHeard, so the watchdog is not reset.
    if (k == kSentenceNone) return step;
    if (syncing) {
        // The first sentence of a known kind shows the rate works; while synchronising no
        // errors are counted and no panel is updated.
        if (k > kSentenceOther) {
            if (auto answer = Sync.NmeaSentenceArrived()) {
                step.Send = std::move(answer->VersionRequest);
                step.SendNmeaText = std::move(answer->VersionCommand);
                step.BaudToSelect = answer->BaudToSelect;
                step.DeviceText = "unknown";
            }
        }
        // When the first known sentence is itself a VER, this replaces the "unknown" set above in
        // the same step.
        if (k == kSentenceVer) {
            step.DeviceText = NmeaVersionText();
            step.RawDataAvailable = Decoders.Nmea.FieldCount(kSentenceVer) >= 5;
            step.Rename = VersionRename::UnlessChosen;
        }
        return step;
    }
    // Returns before DataHeard: a rejected sentence counts as an error but does not reset the
    // watchdog.
    if (k == kSentenceRejected) {
        step.Rejected = true;
        return step;
    }
    step.DataHeard = true;
    if (k == kSentenceVer) {
        step.DeviceText = NmeaVersionText();
        step.RawDataAvailable = Decoders.Nmea.FieldCount(kSentenceVer) >= 5;
    }
    // Kinds other than GGA, RMC and GNS always give false.
    step.Solution = NmeaSolution(k);
    if (PanelRowsOn) NmeaPanelRows(k, step);
    return step;
}

PipelineStep Pipeline::DispatchBinr(int r, bool syncing) {
    PipelineStep step;
    // Unlike NMEA, every BINR result sets DataHeard, even 0 and -1.
    step.DataHeard = true;
    step.Message = r;
    switch (r) {
    case 0:
        break;
    case -1:
        step.Rejected = true;
        break;
    case kBinrSatellitesMessage:
        // The NMEA file gets GSV, version and solution lines only outside synchronisation.
        if (!syncing) NmeaFile.WriteBinrGsv(Decoders.Binr);
        break;
    case kBinrSyncAnswer:
        // A receiver that speaks up while being searched gets its debug data turned off.
        if (syncing) step.Send = DebugDataCommand(false, Sync.BinrCrc());
        break;
    case kBinrPortSet:
        // Taken whether or not a search is running.
        step.PortBaud = Sync.PortAnswered();
        break;
    case kBinrVersionMessage:
        step.DeviceText = BinrVersionText();
        if (syncing) {
            step.Rename = VersionRename::UnlessChosen;
            step.SyncSucceeded = true;
        } else {
            NmeaFile.WriteBinrVersion(Decoders.Binr);
        }
        break;
    case kBinrPvtMessage:
        // During a search a PVT message is neither a solution nor written.
        if (syncing) break;
        step.Solution = true;
        NmeaFile.WriteBinrSolution(Decoders.Binr);
        break;
    default:
        break;
    }
    if (PanelRowsOn) BinrPanelRows(r, syncing, step);
    return step;
}

PipelineStep Pipeline::DispatchBinr2(int r, bool syncing) {
    PipelineStep step;
    step.DataHeard = true;
    step.Message = r;
    switch (r) {
    case 0:
        break;
    case -1:
        step.Rejected = true;
        break;
    case kBinr2SatellitesMessage:
        if (!syncing) NmeaFile.WriteBinr2Gsv(Decoders.Binr2);
        break;
    case kBinr2TimeMessage:
        if (syncing) break;
        step.Solution = true;
        NmeaFile.WriteBinr2Solution(Decoders.Binr2);
        break;
    case kBinr2VersionMessage:
        step.DeviceText = Binr2VersionText();
        if (syncing) {
            // A BINR2 version renames the record file even when the user chose one; BINR's and
            // NMEA's version does not.
            step.Rename = VersionRename::Always;
            step.SyncSucceeded = true;
        } else {
            NmeaFile.WriteBinr2Version(Decoders.Binr2);
        }
        break;
    case kBinr2ReplyMessage:
        // Only a reply with code 2 during a search moves our port.
        if (syncing && Decoders.Binr2.Reply().ReplyCode == 2) step.PortBaud = Sync.PortAnswered();
        break;
    default:
        break;
    }
    if (PanelRowsOn) Binr2PanelRows(r, syncing, step);
    return step;
}

PipelineStep Pipeline::Dispatch(ProtocolKind protocol, int result, bool syncing) {
    switch (protocol) {
    case kProtocolNmea:
        return DispatchNmea(result, syncing);
    case kProtocolBinr:
        return DispatchBinr(result, syncing);
    case kProtocolBinr2:
        return DispatchBinr2(result, syncing);
    // The RTCM 3 branch ignores `syncing`.
    case kProtocolRtcm3: {
        // A base station's frames: counted, a bad CRC an error, nothing shown but that.
        PipelineStep step;
        step.Message = result;
        step.DataHeard = true;
        // A bad CRC arrives as -1 and counts one error. The frame is still counted in
        // Rtcm3FrameCount.
        step.Rejected = result < 0 ? 1 : 0;
        ++Rtcm3FrameCount;
        return step;
    }
    }
    // Reached only for a protocol value outside the four cases, giving an empty step.
    return {};
}

int32_t Pipeline::IntervalMs(ProtocolKind protocol) const {
    switch (protocol) {
    case kProtocolBinr:
        return Decoders.Binr.IntervalMs();
    case kProtocolBinr2:
        return Decoders.Binr2.IntervalMs();
    // RTCM 3 and any other value fall back to the NMEA reader's interval.
    default:
        return Decoders.Nmea.IntervalMs();
    }
}

std::optional<PlotPosition> Pipeline::FixPosition(ProtocolKind protocol) const {
    PlotPosition position;
    switch (protocol) {
    case kProtocolBinr:
        position = BinrPlotPosition(Decoders.Binr.Pvt(), false, false);
        break;
    case kProtocolBinr2:
        position = Binr2PlotPosition(Decoders.Binr2.Pvt(), false, false);
        break;
    case kProtocolNmea:
        position = NmeaPlotPosition(Decoders.Nmea, false, false);
        break;
    default:
        return std::nullopt;
    }
    if (position.FixQuality == 0) return std::nullopt; // GGA's "fix not available"
    // Exactly zero in both latitude and longitude is treated as no position.
    if (position.Latitude == 0 && position.Longitude == 0) return std::nullopt;
    return position;
}

} // namespace veltrano
