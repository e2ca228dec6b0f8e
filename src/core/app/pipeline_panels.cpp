// The pipeline's panel rows: what each NMEA sentence, BINR and BINR2 message changes in the
// panels, by the boxes that are ticked.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/app/pipeline.h"
#include "core/protocols/binr2_records.h"
#include "core/protocols/binr_records.h"

namespace veltrano {

namespace {

// The attitude source of an attitude sentence kind.
int AttitudeSource(int kind) {
    switch (kind) {
    case kSentenceImu:
        return kAttitudeImu;
    case kSentenceBls:
        return kAttitudeBls;
    case kSentenceHdt:
        return kAttitudeHdt;
    default:
        return kAttitudeHeadinga;
    }
}

// A text set by a change replaces the one shown; an unset one leaves it.
template <typename T> void Keep(std::optional<T>& shown, std::optional<T> change) {
    if (change) shown = std::move(change);
}

void MergeSatelliteTexts(SatellitePanelTexts& shown, SatellitePanelTexts change) {
    Keep(shown.Flags, change.Flags);
    for (size_t row = 0; row < shown.Rows.size(); ++row) {
        Keep(shown.Rows[row].Count, std::move(change.Rows[row].Count));
        Keep(shown.Rows[row].Used, std::move(change.Rows[row].Used));
        Keep(shown.Rows[row].Bad, std::move(change.Rows[row].Bad));
    }
}

void MergeConnection(ConnectionStatusTexts& shown, ConnectionStatusTexts change) {
    Keep(shown.Roaming, std::move(change.Roaming));
    Keep(shown.ModemStatus, std::move(change.ModemStatus));
    Keep(shown.ChannelStatus, std::move(change.ChannelStatus));
    Keep(shown.RtcmStatus, std::move(change.RtcmStatus));
    Keep(shown.Rssi, std::move(change.Rssi));
}

} // namespace

void PlotState::Take(const PlotPosition& position) {
    Latitude = position.Latitude;
    Longitude = position.Longitude;
    Height = position.Height;
    MapColourCode = position.MapColourCode;
    HasPosition = true;
    if (position.Course) Course = *position.Course;
    if (position.Speed) Speed = *position.Speed;
    if (position.FixQuality) FixQuality = *position.FixQuality;
}

void HeightTrack::Add(double height) {
    if (!std::isfinite(height)) return;
    Min = Count == 0 ? height : std::min(Min, height);
    Max = Count == 0 ? height : std::max(Max, height);
    Last = height;
    ++Count;
}

void TimeMarkState::AddPoint(const TimeMarkPoint& point) {
    const auto at = std::upper_bound(
        Points.begin(), Points.end(), point.Counter,
        [](double counter, const TimeMarkPoint& p) { return counter < p.Counter; });
    Points.insert(at, point);
    if (Points.size() > kMaxPoints) Points.pop_front();
}

void TimeMarkState::Clear() {
    Statistic.Clear();
    Points.clear();
    Events = 0;
}

bool Pipeline::ClearRunPanels(int32_t maxPoints) {
    SetSatelliteTexts(UsedSatellites.Clear());
    Sky.Clear();
    Heights = HeightTrack{};
    return PlotPointBase.AllocatePoints(maxPoints);
}

void Pipeline::ResetStatistic() {
    SolutionStats.Reset(PositionMeans);
}

void Pipeline::TakeSatelliteTexts(SatellitePanelTexts texts, PipelineStep& step) {
    SatellitesWaiting.reset();
    MergeSatelliteTexts(SatelliteShown, std::move(texts));
    step.Changed |= kSatellitesChanged;
}

const SatellitePanelTexts& Pipeline::SatelliteTexts() const {
    if (SatellitesWaiting) {
        MergeSatelliteTexts(SatelliteShown,
                            Binr2SatelliteTexts(SatellitesWaiting->Pvt, SatellitesWaiting->Masks));
        SatellitesWaiting.reset();
    }
    return SatelliteShown;
}

void Pipeline::SetSatelliteTexts(SatellitePanelTexts texts) {
    SatellitesWaiting.reset();
    SatelliteShown = std::move(texts);
}

void Pipeline::TakeStatistic(const StatisticUpdate& update, PipelineStep& step) {
    step.Changed |= kStatisticChanged;
    if (update.PointCounted) step.Changed |= kUsedPointsChanged;
    step.Accepted = update.Accepted;
    if (!update.Accepted || !Switches.Visual) return;
    const bool course = Switches.CourseArrow;
    const bool speed = Switches.SpeedArrow;
    switch (update.Accepted->Protocol) {
    case kProtocolBinr:
        Plot.Take(BinrPlotPosition(Binr.Pvt(), course, speed));
        break;
    case kProtocolBinr2:
        Plot.Take(Binr2PlotPosition(Binr2.Pvt(), course, speed));
        break;
    default:
        Plot.Take(NmeaPlotPosition(Nmea, course, speed));
        break;
    }
    PlotPointBase.AddPoint(Plot.Latitude, Plot.Longitude, Plot.Height, Plot.MapColourCode);
    Heights.Add(Plot.Height);
    step.Changed |= kPlotPointAdded;
}

void Pipeline::TakeAttitude(AttitudeTake take, bool inertial, PipelineStep& step) {
    step.Open = PanelWindow::Attitude;
    step.Attitude = std::move(take);
    step.AttitudeInertial = inertial;
    step.Changed |= kAttitudeChanged;
}

void Pipeline::NmeaPanelRows(int k, PipelineStep& step) {
    const PanelSwitches& on = Switches;
    if (k != kSentenceGsa) UsedSatellites.NewEpoch = true;
    switch (k) {
    case kSentenceGsa:
        if (on.Satellites) {
            if (auto texts = UsedSatellites.AddGsa(Nmea))
                TakeSatelliteTexts(std::move(*texts), step);
        }
        break;
    case kSentenceGpgsv:
    case kSentenceGlgsv:
    case kSentenceGagsv:
    case kSentenceBdgsv:
        if ((on.SkyView || on.Snr) && Sky.AddGsvSatellites(Nmea, k, UsedSatellites, on.Snr))
            step.Changed |= kSkyPublished;
        break;
    case kSentenceBss:
        if (on.Position) {
            Position.TakeBssDiffAge(Nmea);
            step.Changed |= kPositionChanged;
        }
        if (on.Satellites) {
            BssInfoTexts t = MakeBssInfoTexts(Nmea);
            StatusInfo.Status = std::move(t.Status);
            Keep(StatusInfo.Ratio, std::move(t.Ratio));
            Keep(StatusInfo.Cpu, std::move(t.Cpu));
            Keep(StatusInfo.Icb, std::move(t.Icb));
            step.Changed |= kStatusInfoChanged;
            if (t.BaseLine &&
                UsedPointCounts.AddBaseLine(std::optional<double>(t.BaseLine->Distance),
                                            t.BaseLine->Quality, PositionMeans)) {
                step.Changed |= kBaseLineChanged;
            }
        }
        break;
    case kSentenceCst:
        if (on.Statistic) {
            step.Open = PanelWindow::ConnectionStatus;
            MergeConnection(Connection, ConnectionStatusFromSentence(Nmea));
            step.Changed |= kConnectionChanged;
        }
        break;
    case kSentenceTme:
        if (on.Statistic) {
            step.Open = PanelWindow::TimeMarks;
            TimeMarkTexts t = TimeMarks.Statistic.Take(Nmea);
            ++TimeMarks.Events;
            if (t.Point) TimeMarks.AddPoint(*t.Point);
            // The delta label keeps its text when the event formed no interval.
            if (!t.Delta) t.Delta = std::move(TimeMarks.Texts.Delta);
            TimeMarks.Texts = std::move(t);
            step.Changed |= kTimeMarkChanged;
        }
        break;
    case kSentenceUsv:
        if (on.Satellites) {
            UsedSatellites.UsvSeen = true;
            if (auto texts = UsedSatellites.AddGsa(Nmea))
                TakeSatelliteTexts(std::move(*texts), step);
        }
        break;
    case kSentenceImu:
    case kSentenceBls:
    case kSentenceHdt:
    case kSentenceHeadinga:
        if (on.Position) {
            const int source = AttitudeSource(k);
            TakeAttitude(TakeAttitudeSentence(Nmea, source, Attitude, AttitudePlot),
                         source == kAttitudeImu, step);
        }
        break;
    default:
        break;
    }
    if (!step.Solution) return;
    if (on.Position) {
        step.Alarm = Position.TakeNmea(Nmea, SolutionStats.Filter.Obs);
        step.Changed |= kPositionChanged;
    }
    if (on.Statistic)
        TakeStatistic(SolutionStats.UpdateFromNmea(Nmea, UsedPointCounts, PositionMeans), step);
    if (on.Visual) step.Changed |= kPlotCompose;
}

void Pipeline::BinrPanelRows(int r, bool syncing, PipelineStep& step) {
    const PanelSwitches& on = Switches;
    switch (r) {
    case kBinrSatellitesMessage:
        if (syncing) break;
        if (on.SkyView || on.Snr) {
            Sky.TakeBinrSatellites(Binr, UsedSatellites, on.Snr);
            step.Changed |= kSkyPublished;
        }
        break;
    case kBinrHeadingMessage:
        // The heading view follows even while synchronising.
        if (on.Position)
            TakeAttitude(TakeBinrHeading(Binr.Heading(), Attitude, AttitudePlot), false, step);
        break;
    case kBinrPvtMessage:
        if (syncing) break;
        if (on.Position) {
            step.Alarm = Position.TakeBinr(Binr, DeferPosition);
            step.Changed |= kPositionChanged;
        }
        if (on.Statistic) TakeStatistic(SolutionStats.UpdateFromBinr(Binr, PositionMeans), step);
        if (on.Satellites) TakeSatelliteTexts(UsedSatellites.TakeBinr(Binr.PvtStatus()), step);
        if (on.Visual) step.Changed |= kPlotCompose;
        break;
    default:
        break;
    }
}

void Pipeline::Binr2PanelRows(int r, bool syncing, PipelineStep& step) {
    const PanelSwitches& on = Switches;
    if (syncing) return;
    switch (r) {
    case kBinr2SatellitesMessage:
        if (on.SkyView || on.Snr) {
            Sky.TakeBinr2Satellites(Binr2, UsedSatellites, on.Snr);
            step.Changed |= kSkyPublished;
        }
        break;
    case kBinr2TimeMessage:
        if (on.Position) {
            step.Alarm = Position.TakeBinr2(Binr2, DeferPosition);
            step.Changed |= kPositionChanged;
        }
        if (on.Statistic) TakeStatistic(SolutionStats.UpdateFromBinr2(Binr2, PositionMeans), step);
        if (on.Satellites && DeferPosition) {
            UsedSatellites.TakeBinr2Used(Binr2.SatMasks());
            SatellitesWaiting = PendingSatellites{Binr2.Pvt(), Binr2.SatMasks()};
            step.Changed |= kSatellitesChanged;
        } else if (on.Satellites) {
            TakeSatelliteTexts(UsedSatellites.TakeBinr2(Binr2.Pvt(), Binr2.SatMasks()), step);
        }
        if (on.Visual) step.Changed |= kPlotCompose;
        break;
    default:
        break;
    }
}

} // namespace veltrano
