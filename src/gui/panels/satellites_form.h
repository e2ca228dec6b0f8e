// TSatellitesForm: the docked PVT status and used satellites panel.
#pragma once

#include <QLabel>

#include <array>

#include "core/panels/used_satellites.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TSatellitesForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TSatellitesForm(Veltrano& owner);

    // The pipeline's flags and used and bad satellites onto the labels.
    void ShowSatellites();
    // The pipeline's NMEA status line and DBG values onto the labels.
    void ShowBssInfo();
    // NMEA shows the status line ("not available" until a BSS comes) in place of the flags,
    // which the binary protocols show.
    void ShowStatusInfo(bool nmea);

    // Status flags, left to right (StatusFlag order).
    std::array<QLabel*, kStatusFlagCount> FlagLabels{};
    QLabel* obsLabel = nullptr;
    QLabel* _2dLabel = nullptr;
    QLabel* _1dLabel = nullptr;
    QLabel* rtcmLabel = nullptr;
    QLabel* raimLabel = nullptr;
    QLabel* rsLabel = nullptr;
    QLabel* extLabel = nullptr;
    QLabel* anomLabel = nullptr;
    QLabel* gpsLabel = nullptr;
    QLabel* glnLabel = nullptr;
    QLabel* sbasLabel = nullptr;
    QLabel* gllLabel = nullptr;
    QLabel* bdsLabel = nullptr;
    QLabel* dsbasLabel = nullptr;
    QLabel* rmsLabel = nullptr;
    QLabel* StatusInfoLabel = nullptr;

    QLabel* GPSquantLabel = nullptr;
    QLabel* GLNquantLabel = nullptr;
    QLabel* GLLquantLabel = nullptr;
    QLabel* BDSquantLabel = nullptr;
    QLabel* GPSnumLabel = nullptr;
    QLabel* GLNnumLabel = nullptr;
    QLabel* GLLnumLabel = nullptr;
    QLabel* BDSnumLabel = nullptr;
    QLabel* BadGPSnumLabel = nullptr;
    QLabel* BadGLNnumLabel = nullptr;
    QLabel* BadGLLnumLabel = nullptr;
    QLabel* BadBDSnumLabel = nullptr;

    QLabel* LabelRatio = nullptr;
    QLabel* LabelCPU = nullptr;
    QLabel* LabelICB = nullptr;

private:
    static void SetText(QLabel* label, const std::string& text, bool autoSize);
    void PlaceBadLabels();

    std::array<QLabel*, kRowCount> CountLabels{};
    std::array<QLabel*, kRowCount> NumLabels{};
    std::array<QLabel*, kRowCount> BadLabels{};
};

} // namespace veltrano
