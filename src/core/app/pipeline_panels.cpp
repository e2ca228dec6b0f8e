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
    // Any kind not listed, kSentenceHeadinga included, maps to kAttitudeHeadinga.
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
    // Moves the change in only when it holds a value, so a partial update never blanks a label
    // that is already shown.
    if (change) shown = std::move(change);
}

void MergeSatelliteTexts(SatellitePanelTexts& shown, SatellitePanelTexts change) {
    Keep(shown.Flags, change.Flags);
    // Indexes change.Rows with the shown row count, so change must have at least as many rows as
    // shown.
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

// Latitude, longitude, height and colour are always replaced. Course, speed and fix quality change
// only when this position carries them, so the previous values stay on screen otherwise.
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
    // Non-finite heights (NaN, infinity) are skipped entirely, so they neither spoil Min and Max
    // nor raise Count.
    if (!std::isfinite(height)) return;
    // The first counted height sets both bounds. For example, heights 10, 7 and 12 give Min 7, Max
    // 12, Last 12 and Count 3.
    Min = Count == 0 ? height : std::min(Min, height);
    Max = Count == 0 ? height : std::max(Max, height);
    Last = height;
    ++Count;
}

void TimeMarkState::AddPoint(const TimeMarkPoint& point) {
    // upper_bound keeps Points sorted by Counter. A point whose counter equals existing ones goes
    // after them, so ties stay in arrival order.
    const auto at = std::upper_bound(
        Points.begin(), Points.end(), point.Counter,
        [](double counter, const TimeMarkPoint& p) { return counter < p.Counter; });
    Points.insert(at, point);
    // Once the cap is passed, the lowest-counter point is dropped. If the new point had the
    // smallest counter, that is the new point itself.
    if (Points.size() > kMaxPoints) Points.pop_front();
}

void TimeMarkState::Clear() {
    Statistic.Clear();
    Points.clear();
    Events = 0;
}

// The cleared used-satellite texts become the shown set outright, and any pending BINR2 texts are
// discarded. The result is whatever AllocatePoints reports.
bool Pipeline::ClearRunPanels(int32_t maxPoints) {
    SetSatelliteTexts(Panels.UsedSatellites.Clear());
    Panels.Sky.Clear();
    Panels.Heights = HeightTrack{};
    return Panels.PlotPointBase.AllocatePoints(maxPoints);
}

void Pipeline::ResetStatistic() {
    Panels.SolutionStats.Reset(Panels.PositionMeans);
}

bool Pipeline::ClearPlotPoints() {
    return Panels.PlotPointBase.AllocatePoints(PointLimit);
}

void Pipeline::SetStatisticFilter(const StatisticFilter& filter) {
    Panels.SolutionStats.Filter = filter;
}

void Pipeline::ClearUsedPointCounts() {
    Panels.UsedPointCounts.Clear(Panels.PositionMeans);
}

void Pipeline::SetUsedPointTypeIncluded(int type, bool included) {
    Panels.UsedPointCounts.SetTypeIncluded(type, included);
}

void Pipeline::ClearTimeMarks() {
    Panels.TimeMarks.Clear();
}

void Pipeline::ClearNmeaStatus() {
    // Only Status goes back to its default value. Ratio, Cpu and Icb keep their texts.
    Panels.StatusInfo.Status = StatusInfoTexts().Status;
}

void Pipeline::ClearSky() {
    Panels.Sky.Clear();
}

void Pipeline::WipeHeightStrip() {
    Panels.HeightStrip.Wipe();
}

void Pipeline::SetHeightReference(double metres) {
    Panels.HeightStrip.SetReference(metres);
}

void Pipeline::MarkTrackGap(const PipelineStep& step, bool gap) {
    // The gap mark goes on the newest stored point. The plot's AfterGap flag follows `gap` only
    // when this step actually added a plot point.
    if (gap) Panels.PlotPointBase.MarkNewestAfterGap();
    if (step.Changed & kPlotPointAdded) Panels.Plot.AfterGap = gap;
}

void Pipeline::SetNmeaPositionSource(NmeaPositionSource source) {
    Decoders.Nmea.SetPositionSource(static_cast<int32_t>(source));
}

void Pipeline::ForgetNmeaDebugData() {
    Decoders.Nmea.SetDleSeen(false);
}

AttitudeTake Pipeline::RetakeAttitudeSentence(int source) {
    return TakeAttitudeSentence(Decoders.Nmea, source, Panels.Attitude, Panels.AttitudePlot);
}

AttitudeDisplay Pipeline::ShowAttitude(int mode, AttitudeModel& model, Rgb pitchColour) {
    return veltrano::ShowAttitude(mode, Panels.Attitude, model, pitchColour);
}

AttitudeTake Pipeline::RetakeBinrHeading() {
    return TakeBinrHeading(Decoders.Binr.Heading(), Panels.Attitude, Panels.AttitudePlot);
}

void Pipeline::TakeSatelliteTexts(SatellitePanelTexts texts, PipelineStep& step) {
    // Pending BINR2 texts are dropped first, so a stale deferred set cannot later overwrite these
    // newer texts when SatelliteTexts is read.
    SatellitesWaiting.reset();
    MergeSatelliteTexts(SatelliteShown, std::move(texts));
    step.Changed |= kSatellitesChanged;
}

const SatellitePanelTexts& Pipeline::SatelliteTexts() const {
    // This is a const read that still changes state. Deferred BINR2 texts are built on the first
    // read, merged in, and then forgotten, so later reads return the stored result without
    // rebuilding it.
    if (SatellitesWaiting) {
        MergeSatelliteTexts(SatelliteShown,
                            Binr2SatelliteTexts(SatellitesWaiting->Pvt, SatellitesWaiting->Masks));
        SatellitesWaiting.reset();
    }
    return SatelliteShown;
}

void Pipeline::SetSatelliteTexts(SatellitePanelTexts texts) {
    // Unlike TakeSatelliteTexts, this replaces the whole set rather than merging into it.
    SatellitesWaiting.reset();
    SatelliteShown = std::move(texts);
}

void Pipeline::TakeStatistic(const StatisticUpdate& update, PipelineStep& step) {
    step.Changed |= kStatisticChanged;
    if (update.PointCounted) step.Changed |= kUsedPointsChanged;
    // Accepted is copied even when empty, so a rejected solution clears any acceptance from
    // earlier in the step.
    step.Accepted = update.Accepted;
    if (!update.Accepted || !Boxes.Visual) return;
    const bool course = Boxes.CourseArrow;
    const bool speed = Boxes.SpeedArrow;
    // The protocol of the accepted solution selects which decoder's position feeds the plot.
    // Anything other than BINR and BINR2 reads from the NMEA decoder.
    switch (update.Accepted->Protocol) {
    case kProtocolBinr:
        Panels.Plot.Take(BinrPlotPosition(Decoders.Binr.Pvt(), course, speed));
        break;
    case kProtocolBinr2:
        Panels.Plot.Take(Binr2PlotPosition(Decoders.Binr2.Pvt(), course, speed));
        break;
    default:
        Panels.Plot.Take(NmeaPlotPosition(Decoders.Nmea, course, speed));
        break;
    }
    // The plot state and the stored point are both tagged with whether a watch event is open at
    // this moment.
    Panels.Plot.DuringEvent = WatchEventOpen;
    Panels.PlotPointBase.AddPoint(Panels.Plot.Latitude, Panels.Plot.Longitude, Panels.Plot.Height,
                                  Panels.Plot.MapColourCode, WatchEventOpen);
    // Both height views receive the plot height. HeightTrack skips non-finite values.
    Panels.Heights.Add(Panels.Plot.Height);
    Panels.HeightStrip.Add(Panels.Plot.Height);
    step.Changed |= kPlotPointAdded | kHeightsChanged;
}

void Pipeline::TakeAttitude(AttitudeTake take, bool inertial, PipelineStep& step) {
    // An attitude update asks for the attitude window to be opened and carries the take in the
    // step.
    step.Open = PanelWindow::Attitude;
    step.Attitude = std::move(take);
    step.AttitudeInertial = inertial;
    step.Changed |= kAttitudeChanged;
}

void Pipeline::NmeaPanelRows(int k, PipelineStep& step) {
    const PanelSwitches& on = Boxes;
    // Every sentence except GSA starts a new epoch, so a run of consecutive GSA sentences builds
    // one epoch. For example, in GSA, GSA, GSV, GSA, the last GSA begins a fresh epoch.
    if (k != kSentenceGsa) Panels.UsedSatellites.NewEpoch = true;
    switch (k) {
    case kSentenceGsa:
        if (on.Satellites) {
            if (auto texts = Panels.UsedSatellites.AddGsa(Decoders.Nmea))
                TakeSatelliteTexts(std::move(*texts), step);
        }
        break;
    case kSentenceGpgsv:
    case kSentenceGlgsv:
    case kSentenceGagsv:
    case kSentenceBdgsv:
        // Either the sky box or the SNR box is enough to feed the sky panel. The publish flag is
        // raised only when AddGsvSatellites reports true.
        if ((on.SkyView || on.Snr) &&
            Panels.Sky.AddGsvSatellites(Decoders.Nmea, k, Panels.UsedSatellites, on.Snr))
            step.Changed |= kSkyPublished;
        break;
    case kSentenceBss:
        if (on.Position) {
            Panels.Position.TakeBssDiffAge(Decoders.Nmea);
            step.Changed |= kPositionChanged;
        }
        if (on.Satellites) {
            BssInfoTexts t = MakeBssInfoTexts(Decoders.Nmea);
            // Status is assigned outright, while Ratio, Cpu and Icb keep their previous text when
            // the sentence left them unset.
            Panels.StatusInfo.Status = std::move(t.Status);
            Keep(Panels.StatusInfo.Ratio, std::move(t.Ratio));
            Keep(Panels.StatusInfo.Cpu, std::move(t.Cpu));
            Keep(Panels.StatusInfo.Icb, std::move(t.Icb));
            step.Changed |= kStatusInfoChanged;
            // A base line is counted only when the sentence carried one. The change flag depends
            // on AddBaseLine reporting true.
            if (t.BaseLine &&
                Panels.UsedPointCounts.AddBaseLine(std::optional<double>(t.BaseLine->Distance),
                                                   t.BaseLine->Quality, Panels.PositionMeans)) {
                step.Changed |= kBaseLineChanged;
            }
        }
        break;
    case kSentenceCst:
        if (on.Statistic) {
            step.Open = PanelWindow::ConnectionStatus;
            MergeConnection(Panels.Connection, ConnectionStatusFromSentence(Decoders.Nmea));
            step.Changed |= kConnectionChanged;
        }
        break;
    case kSentenceTme:
        if (on.Statistic) {
            step.Open = PanelWindow::TimeMarks;
            TimeMarkTexts t = Panels.TimeMarks.Statistic.Take(Decoders.Nmea);
            ++Panels.TimeMarks.Events;
            // The event count rises for every TME sentence, even when it yields no plot point.
            if (t.Point) Panels.TimeMarks.AddPoint(*t.Point);
            // The delta label keeps its text when the event formed no interval.
            if (!t.Delta) t.Delta = std::move(Panels.TimeMarks.Texts.Delta);
            Panels.TimeMarks.Texts = std::move(t);
            step.Changed |= kTimeMarkChanged;
        }
        break;
    case kSentenceUsv:
        if (on.Satellites) {
            // USV is flagged as seen and then takes the same AddGsa path as GSA.
            Panels.UsedSatellites.UsvSeen = true;
            if (auto texts = Panels.UsedSatellites.AddGsa(Decoders.Nmea))
                TakeSatelliteTexts(std::move(*texts), step);
        }
        break;
    case kSentenceImu:
    case kSentenceBls:
    case kSentenceHdt:
    case kSentenceHeadinga:
        if (on.Position) {
            // Only the IMU source is marked as inertial.
            const int source = AttitudeSource(k);
            TakeAttitude(
                TakeAttitudeSentence(Decoders.Nmea, source, Panels.Attitude, Panels.AttitudePlot),
                source == kAttitudeImu, step);
        }
        break;
    default:
        break;
    }
    // Everything below runs only for sentences that completed a navigation solution. The switch
    // above runs for every sentence.
    if (!step.Solution) return;
    if (on.Position) {
        // The position panel is given the statistic filter's Obs setting.
        step.Alarm = Panels.Position.TakeNmea(Decoders.Nmea, Panels.SolutionStats.Filter.Obs);
        step.Changed |= kPositionChanged;
    }
    if (on.Statistic)
        TakeStatistic(Panels.SolutionStats.UpdateFromNmea(Decoders.Nmea, Panels.UsedPointCounts,
                                                          Panels.PositionMeans),
                      step);
    if (on.Visual) step.Changed |= kPlotCompose;
}

void Pipeline::BinrPanelRows(int r, bool syncing, PipelineStep& step) {
    const PanelSwitches& on = Boxes;
    switch (r) {
    case kBinrSatellitesMessage:
        // While synchronising, satellite and PVT messages are ignored entirely.
        if (syncing) break;
        if (on.SkyView || on.Snr) {
            Panels.Sky.TakeBinrSatellites(Decoders.Binr, Panels.UsedSatellites, on.Snr);
            step.Changed |= kSkyPublished;
        }
        break;
    case kBinrHeadingMessage:
        // The heading view follows even while synchronising.
        if (on.Position)
            TakeAttitude(
                TakeBinrHeading(Decoders.Binr.Heading(), Panels.Attitude, Panels.AttitudePlot),
                false, step);
        break;
    case kBinrPvtMessage:
        if (syncing) break;
        if (on.Position) {
            // DeferTexts is passed through so the position panel can defer its own texts as well.
            step.Alarm = Panels.Position.TakeBinr(Decoders.Binr, DeferTexts);
            step.Changed |= kPositionChanged;
        }
        if (on.Statistic)
            TakeStatistic(Panels.SolutionStats.UpdateFromBinr(Decoders.Binr, Panels.PositionMeans),
                          step);
        if (on.Satellites)
            TakeSatelliteTexts(Panels.UsedSatellites.TakeBinr(Decoders.Binr.PvtStatus()), step);
        if (on.Visual) step.Changed |= kPlotCompose;
        break;
    default:
        break;
    }
}

void Pipeline::Binr2PanelRows(int r, bool syncing, PipelineStep& step) {
    const PanelSwitches& on = Boxes;
    // BINR2 does nothing at all while synchronising, unlike the BINR heading message.
    if (syncing) return;
    switch (r) {
    case kBinr2SatellitesMessage:
        if (on.SkyView || on.Snr) {
            Panels.Sky.TakeBinr2Satellites(Decoders.Binr2, Panels.UsedSatellites, on.Snr);
            step.Changed |= kSkyPublished;
        }
        break;
    case kBinr2TimeMessage:
        if (on.Position) {
            step.Alarm = Panels.Position.TakeBinr2(Decoders.Binr2, DeferTexts);
            step.Changed |= kPositionChanged;
        }
        if (on.Statistic)
            TakeStatistic(
                Panels.SolutionStats.UpdateFromBinr2(Decoders.Binr2, Panels.PositionMeans), step);
        // In the deferred path, only the used masks are applied now. The current PVT and masks are
        // kept in SatellitesWaiting and turned into texts on the next SatelliteTexts read. If
        // several time messages arrive before a read, each replaces the pending set, so only the
        // last is built. The change flag is still raised so the panel knows to read.
        if (on.Satellites && DeferTexts) {
            Panels.UsedSatellites.TakeBinr2Used(Decoders.Binr2.SatMasks());
            SatellitesWaiting = PendingSatellites{Decoders.Binr2.Pvt(), Decoders.Binr2.SatMasks()};
            step.Changed |= kSatellitesChanged;
        } else if (on.Satellites) {
            TakeSatelliteTexts(
                Panels.UsedSatellites.TakeBinr2(Decoders.Binr2.Pvt(), Decoders.Binr2.SatMasks()),
                step);
        }
        // kPlotCompose is raised for every time message when the Visual box is ticked, whether or
        // not a plot point was added.
        if (on.Visual) step.Changed |= kPlotCompose;
        break;
    default:
        break;
    }
}

} // namespace veltrano
