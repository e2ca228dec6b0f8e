// A redraw pass over a full ring of 999 999 points: the hand-over from the redraw thread to the
// GUI thread in batches, with and without a 12-pixel mark per point in a density map as the
// plot draws it, beside the marks alone drawn in one go.
#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/plot/density_map.h"
#include "core/plot/plot_geometry.h"
#include "gui/plot/point_cycle.h"

namespace {

using namespace veltrano;

constexpr int kZoom = 20; // about 26 m across the picture at the latitude below
const ReferencePoint kReference{0.97, 0.65, 100};

// Fixes scattered a few metres around the reference point, as a receiver's lie.
const PointBase& FullRing() {
    static PointBase base = [] {
        PointBase ring;
        ring.AllocatePoints(kMaxPlotPoints);
        std::mt19937 random(7);
        std::normal_distribution<double> metres(0, 3);
        const double perRadian = kPlotEarthRadius;
        for (int i = 0; i < kMaxPlotPoints; ++i)
            ring.AddPoint(kReference.RefLatitude + metres(random) / perRadian,
                          kReference.RefLongitude +
                              metres(random) / (perRadian * std::cos(kReference.RefLatitude)),
                          100);
        return ring;
    }();
    return base;
}

void DrawMarks(DensityMap& map, double pixelsPerMetre, const PlotPoint* points, int count) {
    for (int i = 0; i < count; ++i) {
        const PlotPixel at =
            PlotTransform(kReference, pixelsPerMetre, points[i].Latitude, points[i].Longitude);
        for (const PlotPixel& pixel : BlobPixels(at.X, at.Y))
            if (InsidePlot(pixel.X, pixel.Y)) map.Hit(pixel.X, pixel.Y);
    }
}

// Arguments: points per hand-over, and whether each point is drawn.
void BM_RedrawPass(benchmark::State& state) {
    const PointBase& ring = FullRing();
    const auto batch = static_cast<int32_t>(state.range(0));
    const bool draw = state.range(1) != 0;
    const double pixelsPerMetre = ComputePlotScale(kReference, kZoom).PixelsPerMetre;
    DensityMap map;
    int64_t handOvers = 0;
    QEventLoop loop;
    TPointCycle cycle(ring,
                      {[&](const PlotPoint* points, int count) {
                           ++handOvers;
                           if (draw) DrawMarks(map, pixelsPerMetre, points, count);
                           benchmark::DoNotOptimize(points);
                       },
                       [] {}, [&] { loop.quit(); }},
                      batch);
    for (auto _ : state) {
        map.Clear();
        cycle.RequestRedraw();
        loop.exec();
    }
    benchmark::DoNotOptimize(map.At(kPlotHalf, kPlotHalf));
    state.SetItemsProcessed(state.iterations() * ring.Count());
    state.counters["calls_per_pass"] =
        static_cast<double>(handOvers) / static_cast<double>(state.iterations());
}

void BM_MarksOnly(benchmark::State& state) {
    const PointBase& ring = FullRing();
    const double pixelsPerMetre = ComputePlotScale(kReference, kZoom).PixelsPerMetre;
    DensityMap map;
    for (auto _ : state) {
        map.Clear();
        DrawMarks(map, pixelsPerMetre, ring.Slots(), ring.Count());
        benchmark::DoNotOptimize(map.At(kPlotHalf, kPlotHalf));
    }
    state.SetItemsProcessed(state.iterations() * ring.Count());
}

BENCHMARK(BM_RedrawPass)
    ->ArgsProduct({{256, TPointCycle::kBatchPoints, 16384}, {0, 1}})
    ->ArgNames({"batch", "draw"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MarksOnly)->Unit(benchmark::kMillisecond);

} // namespace

// The hand-over needs an event loop on this (the GUI) thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
