// DropDownComboBox: a combo box that tells its owner before its list drops down, so the list
// can be filled at that moment (the port selector).
#pragma once

#include <QComboBox>

#include <functional>

namespace veltrano {

class DropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    std::function<void()> OnDropDown;

    void showPopup() override {
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
    }
};

} // namespace veltrano
