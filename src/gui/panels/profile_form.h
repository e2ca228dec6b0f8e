// TProfileForm: the docked "HEIGHT" strip, a scrolling trace of the height.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TProfileForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TProfileForm(Veltrano& owner);
};

} // namespace veltrano
