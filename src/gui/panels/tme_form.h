// TTME_Form: the time mark event statistic window.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TTME_Form : public TFrameForm {
    Q_OBJECT

public:
    explicit TTME_Form(Veltrano& owner);
};

} // namespace veltrano
