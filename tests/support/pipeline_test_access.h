// PipelineTestAccess: the pipeline's decoders and panel state, writable, for tests that draw a
// state no short recording reaches (a given course, a sky of two satellites) or store one
// decoded message without its frame.
#pragma once

#include "core/app/pipeline.h"

namespace veltrano {

struct PipelineTestAccess {
    static NmeaReader& Nmea(Pipeline& p) { return p.Decoders.Nmea; }
    static BinrDecoder& Binr(Pipeline& p) { return p.Decoders.Binr; }
    static Binr2Decoder& Binr2(Pipeline& p) { return p.Decoders.Binr2; }
    static PositionPanel& Position(Pipeline& p) { return p.Panels.Position; }
    static UsedPoints& UsedPointCounts(Pipeline& p) { return p.Panels.UsedPointCounts; }
    static PositionStatistics& PositionMeans(Pipeline& p) { return p.Panels.PositionMeans; }
    static UsedSatelliteState& UsedSatellites(Pipeline& p) { return p.Panels.UsedSatellites; }
    static SatelliteList& Sky(Pipeline& p) { return p.Panels.Sky; }
    static PointBase& PlotPointBase(Pipeline& p) { return p.Panels.PlotPointBase; }
    static PlotState& Plot(Pipeline& p) { return p.Panels.Plot; }
    static AttitudePlotValues& AttitudePlot(Pipeline& p) { return p.Panels.AttitudePlot; }
};

} // namespace veltrano
