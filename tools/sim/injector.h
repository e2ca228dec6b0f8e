// Injector: carries out the --inject list on each epoch the scenario computed, before any
// protocol encodes it, so that all three protocols show the same disturbance; and tells, as
// the ground truth, when each effect first showed and when it first no longer did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "injection.h"
#include "sim_epoch.h"

namespace veltrano::sim {

// One injected event as the truth file writes it. Times are those the receiver reports in the
// epoch (a clock step moves them too).
struct TruthEvent {
    Injection What;
    std::string Start;                   // YYYY-MM-DDTHH:MM:SS.sssZ
    std::string End;                     // empty while open, and for the steps (jump, clock)
    double StartS = 0;                   // seconds after the first epoch
    double EndS = -1;                    // negative: no end
    std::vector<std::string> Satellites; // jam, blockage: those hit when it began ("gps 5")
};

// The event as one JSON line, without the line end.
std::string TruthLine(const TruthEvent& event);

class Injector {
public:
    using Sink = std::function<void(const TruthEvent&)>;

    void Set(const std::vector<Injection>& list, uint64_t seed);
    // Called with each event once it is complete: a step when it happens, a lasting effect
    // when it ends.
    void SetSink(Sink sink) { Out = std::move(sink); }
    bool Empty() const { return Items.empty(); }

    // Changes the epoch as the injections active at its time ask.
    void Apply(SimEpoch& e);
    // The end of the run: the events still open go out without an end.
    void Finish();

private:
    struct Running {
        Injection What;
        bool Active = false;
        bool Emitted = false;
        double SinceS = 0; // elapsed time it became active
        TruthEvent Truth;
    };
    void UpdateActivity(const SimEpoch& e, std::vector<Running*>& starting,
                        std::vector<Running*>& ending);
    void Block(SimEpoch& e, const Injection& what, std::vector<std::string>* names) const;
    void Jam(SimEpoch& e, size_t item, const Injection& what,
             std::vector<std::string>* names) const;
    void Spoof(SimEpoch& e, size_t item, double sinceS) const;
    void Move(SimEpoch& e) const;
    void Emit(Running& r);

    std::vector<Running> Items;
    uint64_t Seed = 0;
    Sink Out;
};

} // namespace veltrano::sim
