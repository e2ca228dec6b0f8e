// TSNRForm: the docked signal-to-noise strip, one column per satellite.
#pragma once

#include <QAction>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <span>

#include "core/panels/satellite_entry.h"
#include "core/panels/snr_columns.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TSNRForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TSNRForm(Veltrano& owner);

    void FormShow();
    // The empty scale, and the "All Satellites" mark taken from StoredAllSat.
    void ClearSnrPanel();
    // Columns for the live entries of the sky list, in its order.
    void RedrawSnr(std::span<const SatelliteEntry> live);
    void RedrawSnr(const SatelliteEntry* entries, int liveCount);
    // Turns "All Satellites" over and keeps the choice in StoredAllSat; the picture follows at
    // the next redraw.
    void AllSatItemClick();

    // The off-screen picture, as last copied onto SNRImage.
    const QImage& Bitmap() const { return SnrBitmap; }

    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;

    // The "All Satellites" choice kept between runs.
    bool StoredAllSat = false;

    QLabel* SNRImage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QMenu* SNRPopupMenu = nullptr;
    QAction* AllSatItem = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SnrColumns Compute(std::span<const SatelliteEntry> live, bool all) const;
    void DrawScale(const SnrColumns& drawing);
    void ShowBitmap();

    QImage SnrBitmap;
    QFont CanvasFont; // regular face of the picture's texts
    QFont ArialFont;  // bold face of three-character labels
};

} // namespace veltrano
