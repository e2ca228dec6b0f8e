// TSatellitesForm: the docked PVT status and used satellites panel.
#pragma once

#include "app/frame_form.h"

namespace veltrano {

class TSatellitesForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TSatellitesForm(Veltrano& owner);
};

} // namespace veltrano
