// TSNRForm: layout and handlers.
#include "panels/snr_form.h"

namespace veltrano {

TSNRForm::TSNRForm(Veltrano& owner)
    : TFrameForm(owner, "SNRForm", "SIGNAL-NOISE RATIO", QSize(854, 94), Kind::Docked) {}

} // namespace veltrano
