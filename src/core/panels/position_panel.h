// PositionPanel: what the position panel shows, label by label, as the solutions of every
// protocol leave it. In fast play a solution may be taken without its texts: only the last of
// the solutions before the panel is next painted can be seen, so the texts are built for that
// one alone, from a copy of what they read, and the labels end exactly as if each had been
// shown.
#pragma once

#include <memory>

#include "core/panels/position_texts.h"

namespace veltrano {

class PositionPanel {
public:
    PositionPanel();
    ~PositionPanel();
    PositionPanel(const PositionPanel&) = delete;
    PositionPanel& operator=(const PositionPanel&) = delete;

    // Each returns whether the solution sounds the old-solution alarm. With `defer` the texts
    // wait for Texts(); a deferred BINR or BINR2 solution never reports its alarm, so callers
    // defer only when no one would hear it.
    bool TakeBinr(const BinrDecoder& d, bool defer);
    bool TakeBinr2(const Binr2Decoder& d, bool defer);
    bool TakeNmea(const NmeaReader& r, bool obsChecked);
    void TakeBssDiffAge(const NmeaReader& r);

    // Every label with the text of the last solution that set it, or its text at start; a
    // waiting solution's texts are built on this first reading.
    const PositionTexts& Texts() const;
    // A solution taken with `defer` whose texts Texts() has not built yet.
    bool HasPending() const { return PendingKind != Pending::None; }
    // Back to the labels' texts at start.
    void Clear();

private:
    enum class Pending { None, Binr, Binr2 };

    void Merge(PositionTexts texts) const;
    void Resolve() const;

    mutable PositionTexts Shown;
    mutable Pending PendingKind = Pending::None;
    std::unique_ptr<BinrDecoder> PendingBinr; // the store at the last deferred BINR solution
    // For BINR2 the two records its texts read: copying the whole store per solution would
    // cost more than the texts it saves.
    Binr2Pvt PendingBinr2Pvt{};
    Binr2Time PendingBinr2Time{};
};

} // namespace veltrano
