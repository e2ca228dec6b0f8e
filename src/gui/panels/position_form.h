// TPositionForm: the docked "POSITION" panel with the latest navigation solution.
#pragma once

#include <QLabel>
#include <QTimer>

#include <functional>
#include <memory>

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

    // Fast play: a solution taken here reaches the labels when the panel is next painted
    // (ShowPending), at the latest after kPendingMs. Only the last of the solutions taken in
    // between can be seen, so the texts are computed for that one alone; the labels end exactly
    // as if every solution had been shown in turn. A BINR or BINR2 solution keeps a copy of the
    // store (its texts always set the same labels, so the last solution decides them all); NMEA
    // texts, which set different labels by source, and the BSS age are merged at once. The Defer
    // calls of BINR and BINR2 never sound the alarm: the caller takes them only when it would be
    // silent.
    void DeferBinrSolution(const BinrDecoder& d);
    void DeferBinr2Solution(const Binr2Decoder& d);
    void DeferNmeaSolution(const NmeaReader& r, bool obsChecked);
    void DeferBssDiffAge(const NmeaReader& r);
    // Puts a deferred solution on the labels; does nothing when none is waiting. Every Show
    // call does this first, so the labels always change in the order the data came.
    void ShowPending();
    bool HasPending() const { return PendingKind != Pending::None; }

    static constexpr int kPendingMs = 20; // one display frame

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
    enum class Pending { None, Binr, Binr2, Nmea };

    void Show(const PositionTexts& texts);
    void Apply(const PositionTexts& texts);
    void StartPending(Pending kind);
    static void Put(QLabel* label, const LabelText& text);

    Pending PendingKind = Pending::None;
    std::unique_ptr<BinrDecoder> PendingBinr;   // copy of the store at the last BINR solution
    std::unique_ptr<Binr2Decoder> PendingBinr2; // copy of the store at the last BINR2 solution
    PositionTexts PendingNmea;                  // merged texts of the NMEA solutions waiting
    QTimer* PendingTimer = nullptr;
};

} // namespace veltrano
