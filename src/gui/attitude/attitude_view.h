// AttitudeView: the OpenGL drawing of the attitude window: the attitude indicator (sky, ground,
// pitch ladder, aircraft symbol, heading digits) and the acceleration rings with their disc.
#pragma once

#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include "core/attitude/attitude_model.h"

namespace veltrano {

class AttitudeView : public QOpenGLWidget {
    Q_OBJECT

public:
    // Draws `model` as it is at each repaint; the model outlives the view.
    AttitudeView(const AttitudeModel& model, QWidget* parent);

    // Fixed-function drawing needs a compatibility context.
    static QSurfaceFormat ViewFormat();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void Project() const;

    const AttitudeModel& Model;
    int ViewportWidth = 1;  // device pixels
    int ViewportHeight = 1; // device pixels, never 0
};

} // namespace veltrano
