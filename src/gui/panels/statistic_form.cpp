// TStatisticForm: layout and handlers.
#include "panels/statistic_form.h"

namespace veltrano {

TStatisticForm::TStatisticForm(Veltrano& owner)
    : TFrameForm(owner, "StatisticForm", "STATISTIC", QSize(421, 60), Kind::Docked) {}

} // namespace veltrano
