// TStatusForm: layout and handlers.
#include "panels/status_form.h"

namespace veltrano {

TStatusForm::TStatusForm(Veltrano& owner)
    : TFrameForm(owner, "StatusForm", "Used points", QSize(283, 205), Kind::Dialog) {}

} // namespace veltrano
