// TGlWidget: the attitude window: roll, pitch, yaw and accelerations of an inertial unit or the
// heading of a two-antenna receiver, as values and as a 3-D attitude drawing.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

#include "core/attitude/attitude_data.h"
#include "core/attitude/attitude_input.h"
#include "core/attitude/attitude_model.h"
#include "gui/app/frame_form.h"

class QFrame;

namespace veltrano {

class AttitudeView;

class TGlWidget : public TFrameForm {
    Q_OBJECT

public:
    explicit TGlWidget(Veltrano& owner);
    ~TGlWidget() override;

    // An attitude input the pipeline took (`inertial`, else heading): while the window was not
    // opened yet (Tag 0) it opens with the radio button of that kind checked; the display
    // follows when that radio button is checked.
    void AttitudeTaken(const AttitudeTake& take, bool inertial);
    // The pipeline's NMEA slot of `source` (kAttitude*) or its BINR heading record taken anew,
    // then AttitudeTaken.
    void AttitudeSteps(int source);
    void BinrHeadingSteps();
    // Mode 0 inertial, else heading (2: an HDT, without pitch). Does nothing once the user
    // closed the window (Tag 2).
    void ShowAttitude(int mode);

    // Marks the window as opened.
    void FormShow();

    // How the window can draw: with OpenGL, not at all (a platform without windows, such as
    // "offscreen", where the values still show), or not because OpenGL is missing.
    enum class DrawingSupport { OpenGl, Headless, Missing };
    // Asked once, at the first showing; tests put a stand-in here.
    std::function<DrawingSupport()> ProbeDrawing;
    static DrawingSupport ProbePlatform();

    // The drawing, made at the first showing; null before, when headless and when OpenGL is
    // missing.
    AttitudeView* View() const { return ViewWidget; }

    AttitudeModel Model;

    QFrame* Panel1 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label_yaw = nullptr;
    QLabel* yaw = nullptr;
    QLabel* Label_pitch = nullptr;
    QLabel* pitch = nullptr;
    QLabel* Label_roll = nullptr;
    QLabel* roll = nullptr;
    QLabel* Label_Acceleration = nullptr;
    QLabel* Label_ax = nullptr;
    QLabel* accm_x = nullptr;
    QLabel* Label_ay = nullptr;
    QLabel* accm_y = nullptr;
    QLabel* Label_az = nullptr;
    QLabel* accm_z = nullptr;
    QGroupBox* GroupBoxData = nullptr;
    QRadioButton* RadioButton_IMU = nullptr;
    QRadioButton* RadioButton_Heading = nullptr;
    QPlainTextEdit* Memo_XV = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Drawing { Unprepared, Ready, Headless, Failed };

    void RadioButton_IMUClick();
    void RadioButton_HeadingClick();
    void Open(QRadioButton* radio);
    bool PrepareDrawing();
    void ShowDrawingFailure();

    Drawing DrawingState = Drawing::Unprepared;
    AttitudeView* ViewWidget = nullptr;
};

} // namespace veltrano
