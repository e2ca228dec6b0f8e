// TCST_Form: layout and handlers.
#include "panels/cst_form.h"

namespace veltrano {

TCST_Form::TCST_Form(Veltrano& owner)
    : TFrameForm(owner, "CST_Form", "Connection Status", QSize(253, 128), Kind::Dialog) {}

} // namespace veltrano
