// Test helper: a simulated run with injections, decoded epoch by epoch by the program's own
// pipeline, as the panels show it after each epoch's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "core/review/solution_collector.h"
#include "core/review/solution_record.h"
#include "core/review/utc_time.h"
#include "core/watch/interference_watch.h"
#include "receiver_model.h"

namespace veltrano::sim::test {

struct Sample {
    double ElapsedS = 0;   // the simulator's own clock, seconds after the first epoch
    double TimeOfDay = -1; // the receiver's time of the epoch's solution, s since midnight
    bool Valid = false;    // the statistic took a solution
    double Latitude = 0;   // rad
    double Longitude = 0;  // rad
    int Used = 0;
    std::vector<SatelliteEntry> Sky; // the sky view's satellites
};

// Seconds since midnight of a truth time.
inline double TimeOfDayOf(const std::string& iso) {
    const std::optional<TimeBound> t = ParseTimeBound(iso);
    EXPECT_TRUE(t) << iso;
    return t ? std::fmod(t->Seconds, 86400.0) : -1;
}

struct InjectRun {
    std::vector<Sample> Samples;
    std::vector<TruthEvent> Truth;
    // The truth is in UTC; BINR's solutions carry GPS time, the leap seconds ahead.
    double LeapShift = 0;

    // A truth time as the decoded solutions give it, seconds since midnight.
    double TimeOf(const std::string& iso) const { return TimeOfDayOf(iso) + LeapShift; }

    // The first sample at or after `timeOfDay` (receiver time).
    const Sample& At(double timeOfDay) const {
        for (const Sample& s : Samples)
            if (s.TimeOfDay >= timeOfDay - 1e-3) return s;
        ADD_FAILURE() << "no epoch at " << timeOfDay;
        return Samples.back();
    }
    // The last sample before `timeOfDay`.
    const Sample& Before(double timeOfDay) const {
        const Sample* last = &Samples.front();
        for (const Sample& s : Samples)
            if (s.TimeOfDay >= 0 && s.TimeOfDay < timeOfDay - 1e-3) last = &s;
        return *last;
    }
};

// With a `watch`, every pipeline step goes through it too (the simulator's clock as the
// computer's), and it is finished at the end.
inline InjectRun RunInjected(ProtocolKind protocol, const std::string& inject, double seconds,
                             InterferenceWatch* watch = nullptr) {
    SimOptions options;
    options.Protocol = protocol;
    options.Seed = 3;
    if (!inject.empty()) {
        EXPECT_EQ(ParseInjections(inject, options.Injections), "");
    }
    ReceiverModel model(options, nullptr);
    InjectRun run;
    run.LeapShift = protocol == kProtocolBinr ? 18 : 0;
    model.Injections().SetSink([&run](const TruthEvent& e) { run.Truth.push_back(e); });
    auto pipe = std::make_unique<Pipeline>();
    StartPanelRun(*pipe);
    Sample sample;
    auto feed = [&](const Bytes& bytes) {
        pipe->Feed(protocol, bytes, false, [&](size_t, const PipelineStep& step) {
            // The computer's clock runs with the simulator's, as when it is watched live.
            if (watch != nullptr)
                watch->Take(*pipe, protocol, step, static_cast<double>(model.ElapsedMs()) * 1e-3);
            if (step.Solution) {
                const SolutionTime time = SolutionTimeOf(*pipe, protocol, step.Message);
                if (time.Known) sample.TimeOfDay = time.TimeOfDay();
            }
            if (step.Accepted) {
                sample.Valid = true;
                sample.Latitude = step.Accepted->Latitude;
                sample.Longitude = step.Accepted->Longitude;
            }
            return true;
        });
    };
    feed(model.Greeting());
    while (model.ElapsedMs() < static_cast<int64_t>(seconds * 1000)) {
        sample = Sample();
        feed(model.NextEpoch());
        sample.ElapsedS = static_cast<double>(model.ElapsedMs()) * 1e-3;
        sample.Used = pipe->UsedSatellites().UsedSatCount;
        const SatelliteList& sky = pipe->Sky();
        sample.Sky.assign(sky.Snapshot.begin(), sky.Snapshot.begin() + sky.SnapshotCount);
        run.Samples.push_back(sample);
    }
    model.Injections().Finish();
    if (watch != nullptr) watch->Finish();
    return run;
}

} // namespace veltrano::sim::test
