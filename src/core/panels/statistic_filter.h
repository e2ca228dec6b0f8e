// StatisticFilter: the statistic panel's solution filters, as the user set them.
#pragma once

#include <optional>
#include <string>

#include "core/panels/float_dop.h"

namespace veltrano {

class StatisticFilter {
public:
    // The texts of the DOP edits: exactly "0.0" sets no limit, any other text is read as a
    // number. A text that holds no number (an emptied edit) sets no limit either.
    void SetHdopLimitText(std::string text);
    void SetVdopLimitText(std::string text);
    const std::string& HdopLimitText() const { return HdopText; }
    const std::string& VdopLimitText() const { return VdopText; }

    // Whether a DOP passes its limit (limit >= value; a NaN value never does).
    bool HdopPasses(double hdop) const { return !HdopLimit || *HdopLimit >= hdop; }
    bool VdopPasses(double vdop) const { return !VdopLimit || *VdopLimit >= vdop; }
    // The same for a 32-bit DOP, at its own precision (BINR).
    bool HdopFloatPasses(float hdop) const {
        return !HdopLimit || FloatDopWithin(hdop, *HdopLimit);
    }
    bool VdopFloatPasses(float vdop) const {
        return !VdopLimit || FloatDopWithin(vdop, *VdopLimit);
    }
    // The same for a DOP in tenths, compared with ten times the limit.
    bool HdopTenthsPass(unsigned tenths) const { return !HdopLimit || tenths <= 10 * *HdopLimit; }
    bool VdopTenthsPass(unsigned tenths) const { return !VdopLimit || tenths <= 10 * *VdopLimit; }

    bool DiffOnly = false; // accept differential (and RTK) solutions only
    bool Obs = true;       // NMEA: reject estimated solutions
    bool Only3D = false;   // reject 2D (and, per protocol, 1D) solutions

    // The filters as a report states them: "max HDOP 1.5, max VDOP 0.0, DIFF on, OBS on, 3D off".
    std::string ChoicesText() const;

private:
    static std::optional<double> LimitOf(const std::string& text);

    std::string HdopText = "0.0";
    std::string VdopText = "0.0";
    std::optional<double> HdopLimit;
    std::optional<double> VdopLimit;
};

} // namespace veltrano
