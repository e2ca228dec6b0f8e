// TCST_Form: the connection status window of the receiver's modem.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TCST_Form : public TFrameForm {
    Q_OBJECT

public:
    explicit TCST_Form(Veltrano& owner);
};

} // namespace veltrano
