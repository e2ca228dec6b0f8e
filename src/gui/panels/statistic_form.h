// TStatisticForm: the docked "STATISTIC" panel: mean position, RMS values, counts and rate of
// the accepted solutions, and the filters that decide which solutions count.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "core/panels/solution_statistic.h"
#include "gui/app/frame_form.h"

namespace veltrano {

class TStatisticForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatisticForm(Veltrano& owner);

    // The pipeline's statistic texts onto the labels.
    void ShowStatistic();
    // Start of playback or recording, and the user ticking "STATISTIC": labels and counters to
    // zero, the running statistic (with the base line mean) reset; the rate stays.
    void ResetStatistic();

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
    const StatisticFilter& Filter() const;
    // The pipeline's filter with one change made by `change`.
    template <typename Change> void ChangeFilter(Change change);
};

} // namespace veltrano
