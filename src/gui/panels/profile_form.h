// TProfileForm: the docked "HEIGHT" strip, a scrolling trace of the height.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

#include <cstdint>

#include "gui/app/frame_form.h"

namespace veltrano {

class TProfileForm : public TFrameForm {
    Q_OBJECT

public:
    enum class Arrow { Up, Down };

    explicit TProfileForm(Veltrano& owner);

    // Takes the scale step from StoredMaxAlt and wipes the trace.
    void FormShow();
    // Empty picture and the edge labels of the current scale.
    void ClearProfile();
    // Scrolls the picture one pixel left and continues the trace to the new height difference
    // d (metres, reference height minus the position's height).
    void AddHeight(double d);
    // The same for many heights in order, with one scroll and one copy onto the screen: the
    // picture ends exactly as after AddHeight of each.
    void AddHeights(const double* heights, size_t count);
    // The pipeline's heights not drawn yet, on a wiped picture when the plot was rebuilt since.
    void ShowHeights();
    // One click on an arrow of the up-down control: two steps that way along the ladder.
    void maxAltUpDownClick(Arrow arrow);
    // A wheel turn over the window: one step up for a positive delta, otherwise one down.
    void FormMouseWheel(int delta);

    int MaxAltPosition() const { return Position; }
    float HeightScale() const { return Scale; }
    // The off-screen picture, as last copied onto AltImage.
    const QImage& Bitmap() const { return ProfileBitmap; }

    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;

    // The scale step kept between runs; the next show takes it.
    int StoredMaxAlt = 9;

    QLabel* AltImage = nullptr;
    QLabel* PlusLabel = nullptr;
    QLabel* MinusLabel = nullptr;
    QWidget* maxAltUpDown = nullptr;
    QToolButton* maxAltUpButton = nullptr;
    QToolButton* maxAltDownButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SetStep(int step);
    void DrawEmptyPicture();
    void ShowBitmap();
    void SetEdgeLabel(QLabel* label, const QString& text, int centreX);

    // Takes what the pipeline holds now as drawn.
    void SkipHeights();

    QImage ProfileBitmap;
    // The pipeline's height count and wipe count this picture has taken in.
    uint64_t HeightsDrawn = 0;
    uint64_t WipesSeen = 0;
    QPoint PenPos; // end of the last line drawn, where the next trace segment starts
    int Position = 0;
    float Scale = 1;     // metres at the top and bottom edges
    int PlusCentreX = 0; // labels stay centred where the layout put them
    int MinusCentreX = 0;
};

} // namespace veltrano
