// TTME_Form: layout and handlers.
#include "panels/tme_form.h"

namespace veltrano {

TTME_Form::TTME_Form(Veltrano& owner)
    : TFrameForm(owner, "TME_Form", "Time Mark Event Statistic", QSize(596, 233), Kind::Dialog) {}

} // namespace veltrano
