// UsedPoints: NMEA solutions counted by solution type, the types the statistic takes in, and
// the running mean of the base line length of the ticked types.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace veltrano {

class PositionStatistics;

class UsedPoints {
public:
    // Total += 1, and the counter of a type 1, 2, 4, 5 or 6.
    void CountPoint(int type);

    // False only for a type 1, 2, 4, 5 or 6 whose box is unticked.
    bool TypeIncluded(int type) const;
    // The box of a type; other types have none and ignore it.
    void SetTypeIncluded(int type, bool included);

    // Folds a base line length into the mean kept in `stats` when the quality is a type with a
    // ticked box; returns whether the mean changed. The distance is optional so that a BSS
    // sentence without one cannot enter the mean as 0; a non-finite one is left out as well,
    // since it would hold the mean until the next reset.
    bool AddBaseLine(std::optional<double> distance, int quality, PositionStatistics& stats);
    // A bare number would hide the missing case: pass the optional.
    bool AddBaseLine(double, int, PositionStatistics&) = delete;

    // Zeroes the six counters and the base line mean.
    void Clear(PositionStatistics& stats);

    uint32_t Total() const { return TotalCount; }
    uint32_t Count(int type) const; // 0 for types that have no counter

    // "%8d %6.2f%%": the count of a type and its share of the total.
    std::string TypeText(int type) const;
    // "%8d" of the total.
    std::string TotalText() const;
    // "%7.3lf m" of the base line mean.
    static std::string BaseLineText(const PositionStatistics& stats);

private:
    static constexpr int kTypeSlots = 7; // indexed by solution type; 0 and 3 unused

    static bool HasBox(int type);

    uint32_t TotalCount = 0;
    std::array<uint32_t, kTypeSlots> Counts{};
    std::array<bool, kTypeSlots> Included{true, true, true, true, true, true, true};
};

} // namespace veltrano
