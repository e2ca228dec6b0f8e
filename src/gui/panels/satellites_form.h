// TSatellitesForm: the docked PVT status and used satellites panel.
#pragma once

#include <QLabel>

#include <array>
#include <functional>

#include "app/frame_form.h"
#include "panels/used_satellites.h"

namespace veltrano {

class TSatellitesForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TSatellitesForm(Veltrano& owner);

    // When playback or recording starts: flags off, GPS, GLONASS and Galileo lists empty.
    void ClearSatellites();
    // On each BINR solution, from the last stored PVT status.
    void ShowBinrSatellites();
    // On each BINR2 time message, from the last stored solution and satellite masks.
    void ShowBinr2Satellites();
    // On each GSA sentence, and on each USV sentence once Used.UsvSeen is set.
    void AddGsaSatellites();
    // On each BSS sentence: the status line, the DBG values and the base line.
    void ShowBssInfo();
    // NMEA shows the status line ("not available" until a BSS comes) in place of the flags,
    // which the binary protocols show.
    void ShowStatusInfo(bool nmea);

    // The used satellites; the NMEA dispatcher sets Used.NewEpoch and Used.UsvSeen, the sky
    // list reads them.
    UsedSatelliteState Used;
    // The BSS distance (m) and the GGA fix quality for the used points window; called only
    // when the BSS sentence carried a distance.
    std::function<void(double distance, int quality)> OnBaseLine;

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
    void Apply(const SatellitePanelTexts& texts);
    static void SetText(QLabel* label, const std::string& text, bool autoSize);
    void PlaceBadLabels();

    std::array<QLabel*, kRowCount> CountLabels{};
    std::array<QLabel*, kRowCount> NumLabels{};
    std::array<QLabel*, kRowCount> BadLabels{};
};

} // namespace veltrano
