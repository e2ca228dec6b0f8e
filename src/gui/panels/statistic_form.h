// TStatisticForm: the docked "STATISTIC" panel: mean position, RMS values, counts and rate of the accepted solutions.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TStatisticForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatisticForm(Veltrano& owner);
};

} // namespace veltrano
