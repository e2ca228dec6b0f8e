// TStatusForm: the "Used points" window: solutions counted by type.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TStatusForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TStatusForm(Veltrano& owner);
};

} // namespace veltrano
