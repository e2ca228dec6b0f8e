// Building and looking up the seek index on the pipeline's own decoders, so that a solution
// here is the same event the panels see.
#include "core/review/seek_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/pipeline.h"
#include "core/review/solution_record.h"

namespace veltrano {

namespace {

constexpr double kDay = kSecondsPerDay;

} // namespace

std::string SeekTimeText(double timeS, bool dated) {
    const double whole = std::floor(timeS);
    const auto days = static_cast<int64_t>(std::floor(whole / kDay));
    const auto ofDay = static_cast<int64_t>(whole - static_cast<double>(days) * kDay);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(ofDay / 3600),
                  static_cast<long long>(ofDay / 60 % 60), static_cast<long long>(ofDay % 60));
    std::string out = text;
    if (!dated && days > 0) out += " +" + std::to_string(days) + "d";
    return out;
}

SeekIndexBuilder::SeekIndexBuilder(ProtocolKind protocol)
    : Protocol(protocol), Pipe(std::make_unique<Pipeline>()), Bounds(protocol) {}

SeekIndexBuilder::~SeekIndexBuilder() = default;

void SeekIndexBuilder::Feed(std::span<const uint8_t> bytes) {
    const uint64_t chunkStart = Offset;
    Pipe->Feed(Protocol, bytes, false, [&](size_t used, const PipelineStep& step) {
        if (const std::optional<uint64_t> start = Bounds.Take(*Pipe, chunkStart + used, step))
            Solution(SolutionTimeOf(*Pipe, Protocol, step.Message), *start);
        return true;
    });
    Offset = chunkStart + bytes.size();
}

void SeekIndexBuilder::Solution(const SolutionTime& time, uint64_t start) {
    if (!time.Known) return;
    double t = time.Seconds;
    if (time.HasDate) {
        if (!HasDate && !Index.empty()) {
            // The receiver learnt the date: the times of day before it move onto that day.
            const double midnight = std::floor(t / kDay) * kDay;
            for (SeekPoint& p : Index)
                p.TimeS = std::min(p.TimeS + midnight, t);
            LastTime = Index.back().TimeS;
        }
        HasDate = true;
    } else if (HasDate) {
        // The date went again: the time of day goes on the last solution's day, or the next.
        t += std::floor(LastTime / kDay) * kDay;
        if (t < LastTime - kDay / 2) t += kDay;
    } else {
        t = Days.Continue(time).Seconds;
    }
    // A step back is a receiver's hiccup that must not run the bar backwards.
    if (LastTime >= 0 && t < LastTime) t = LastTime;
    LastTime = t;
    Index.push_back({t, start});
}

std::optional<SeekPoint> FindSeekPoint(std::span<const SeekPoint> index, double timeS) {
    if (index.empty()) return std::nullopt;
    const auto it = std::lower_bound(index.begin(), index.end(), timeS,
                                     [](const SeekPoint& p, double t) { return p.TimeS < t; });
    if (it == index.end()) return index.back();
    return *it;
}

} // namespace veltrano
