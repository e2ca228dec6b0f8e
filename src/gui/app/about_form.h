// TAboutForm: the borderless About box with the product picture; a click closes it.
#pragma once

#include <QLabel>

#include "gui/app/frame_form.h"

namespace veltrano {

class TAboutForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TAboutForm(Veltrano& owner);

    void Image1Click();

    QLabel* Image1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace veltrano
