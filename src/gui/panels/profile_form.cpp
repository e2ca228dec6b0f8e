// TProfileForm: layout and handlers.
#include "panels/profile_form.h"

namespace veltrano {

TProfileForm::TProfileForm(Veltrano& owner)
    : TFrameForm(owner, "ProfileForm", "HEIGHT", QSize(854, 94), Kind::Docked) {}

} // namespace veltrano
