// SeekBar: the playback position strip under the main window's buttons: the recording's time
// span from its own solutions, the time played, a click or drag to jump there, the arrow keys
// for one second and Page Up/Down (or Shift with an arrow) for a minute, and whether the
// panels keep accumulating across a jump.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace veltrano {

class SeekSlider : public QSlider {
    Q_OBJECT

public:
    explicit SeekSlider(QWidget* parent);

protected:
    // A click on the groove jumps to its place (a plain slider steps a page towards it).
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class SeekBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int kStepsPerSecond = 10;
    // Keys and clicks in quick succession make one jump.
    static constexpr int kSettleMs = 150;

    explicit SeekBar(QWidget* parent);

    // The time span indexed so far (seconds on the recording's clock); `percent` < 100 says the
    // index is still being built.
    void SetSpan(double first, double last, bool dated, int percent);
    // The time played; ignored while the user holds the handle.
    void SetCurrent(double timeS);
    // Usable only while a recording plays or pauses.
    void SetActive(bool active);
    // No recording indexed: empty and disabled.
    void Clear();

    bool KeepAccumulating() const { return KeepBox->isChecked(); }
    // The time the handle points at.
    double HandleTime() const;

    SeekSlider* Slider = nullptr;
    QLabel* TimeLabel = nullptr;
    QCheckBox* KeepBox = nullptr;

signals:
    void SeekRequested(double timeS);

private:
    void ShowTime();
    void Moved();

    double First = 0, Last = 0;
    bool Dated = false;
    bool HasSpan = false;
    int Percent = 100;
    bool Updating = false; // the value is being set by the program, not the user
    QTimer Settle;
};

} // namespace veltrano
