// TControlForm: layout and handlers.
#include "control/control_form.h"

namespace veltrano {

TControlForm::TControlForm(Veltrano& owner)
    : TFrameForm(owner, "ControlForm", "CONTROL", QSize(433, 335), Kind::Docked) {}

} // namespace veltrano
