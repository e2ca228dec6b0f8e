// TStatisticForm: the docked "STATISTIC" panel: mean position, RMS values, counts and rate of
// the accepted solutions, and the filters that decide which solutions count.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

#include "app/frame_form.h"
#include "panels/solution_statistic.h"

namespace veltrano {

class TStatisticForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatisticForm(Veltrano& owner);

    // Called by the dispatchers while "STATISTIC" is ticked and no baud search runs: on each
    // BINR solution, each BINR2 time message and each NMEA position-source sentence.
    void UpdateFromBinr();
    void UpdateFromBinr2();
    void UpdateFromNmea();
    // Start of playback or recording, and the user ticking "STATISTIC": labels and counters to
    // zero, the running statistic (with the base line mean) reset; the rate stays.
    void ResetStatistic();

    // Each accepted solution, while the main window's "VISUAL" is ticked (the scatter plot).
    std::function<void(const AcceptedSolution&)> OnAccepted;

    // Means, RMS values and filters, read by the scatter plot and the position panel.
    const SolutionStatistic& Statistic() const { return Stat; }
    bool ObsChecked() const { return ObsCheckBox->isChecked(); }

    QLabel* LatLabel = nullptr;
    QLabel* LonLabel = nullptr;
    QLabel* AltLabel = nullptr;
    QLabel* rms2DLabel = nullptr;
    QLabel* rmsHLabel = nullptr;
    QLabel* rmsVLabel = nullptr;
    QLabel* NLabel = nullptr;
    QLabel* NallLabel = nullptr;
    QLabel* NanomLabel = nullptr;
    QLabel* freqLabel = nullptr;
    QLineEdit* HDOPEdit = nullptr;
    QLineEdit* VDOPEdit = nullptr;
    QCheckBox* DiffCheckBox = nullptr;
    QCheckBox* ObsCheckBox = nullptr;
    QCheckBox* _3DCheckBox = nullptr;

private:
    QLineEdit* DopEdit(const char* name, int x, int y);
    QCheckBox* FilterCheckBox(const char* name, const char* caption, int y, bool checked);
    void Show(const StatisticUpdate& update);

    SolutionStatistic Stat;
};

} // namespace veltrano
