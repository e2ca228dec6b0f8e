// TSatellitesForm: layout and handlers.
#include "panels/satellites_form.h"

namespace veltrano {

TSatellitesForm::TSatellitesForm(Veltrano& owner)
    : TFrameForm(owner, "SatellitesForm", "PVT STATUS & USED SATELLITES", QSize(421, 83), Kind::Docked) {}

} // namespace veltrano
