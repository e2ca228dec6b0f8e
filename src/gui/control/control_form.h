// TControlForm: the docked "CONTROL" panel: receiver commands.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TControlForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TControlForm(Veltrano& owner);
};

} // namespace veltrano
