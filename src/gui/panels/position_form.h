// TPositionForm: the docked "POSITION" panel with the latest navigation solution.
#pragma once

#include <QLabel>

#include <functional>

#include "app/frame_form.h"
#include "panels/position_texts.h"

namespace veltrano {

class BinrDecoder;
class Binr2Decoder;
class NmeaReader;

class TPositionForm : public TFrameForm {
    Q_OBJECT

public:
    explicit TPositionForm(Veltrano& owner);

    void ShowBinrSolution(const BinrDecoder& d);
    void ShowBinr2Solution(const Binr2Decoder& d);
    void ShowNmeaSolution(const NmeaReader& r, bool obsChecked);
    void ShowBssDiffAge(const NmeaReader& r);
    void ShowDiffAge(float seconds);

    QLabel* LatLabel = nullptr;
    QLabel* LonLabel = nullptr;
    QLabel* AltLabel = nullptr;
    QLabel* rms2DLabel = nullptr;
    QLabel* HDOPLabel = nullptr;
    QLabel* VDOPLabel = nullptr;
    QLabel* SpeedLabel = nullptr;
    QLabel* CourseLabel = nullptr;
    QLabel* UTCLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* DiffAgeLabel = nullptr;

    // The alarm of an old solution; the owner plays the tone and beep when sound is on.
    std::function<void()> OnAlarm;

private:
    void Apply(const PositionTexts& texts);
    static void Put(QLabel* label, const LabelText& text);
};

} // namespace veltrano
