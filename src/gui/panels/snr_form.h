// TSNRForm: the docked signal-to-noise strip, one column per satellite.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TSNRForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TSNRForm(Veltrano& owner);
};

} // namespace veltrano
