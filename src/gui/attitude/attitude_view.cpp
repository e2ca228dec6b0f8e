// The attitude drawing with fixed-function OpenGL in world units: x -50 ... 150, y -50 ... 50.
#include "gui/attitude/attitude_view.h"

#include <GL/gl.h>

#include "core/attitude/attitude_geometry.h"

namespace veltrano {

namespace {

// The planes are pushed this far from the eye, the middle of the 0 to 200 depth range set in
// Project. Each plane spans ±kDepth in x.
constexpr float kDepth = 100; // distance of the sky and ground planes

// The casts keep only the low byte, so callers pass 0 to 255.
void Colour(int r, int g, int b) {
    glColor3ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b));
}

// Each plane gets a colour at its horizon edge and one at its far edge, and smooth shading blends
// between them.
void SkyAtHorizon() {
    Colour(0, 0, 255);
}
void SkyAtTop() {
    Colour(135, 206, 235);
}
void GroundAtHorizon() {
    Colour(139, 69, 19);
}
void GroundAtBottom() {
    Colour(210, 105, 30);
}
void AircraftColour() {
    Colour(255, 69, 0);
}

// Each call is its own glBegin/glEnd pair with one segment.
void Line(float x0, float y0, float z0, float x1, float y1, float z1) {
    glBegin(GL_LINES);
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
    glEnd();
}

void DrawStrokeText(const std::string& text, int x, int y, int size) {
    // StrokeText gives the text as polylines in integer world units. Each polyline is drawn as one
    // line strip.
    for (const StrokeLine& line : StrokeText(text, x, y, size)) {
        glBegin(GL_LINE_STRIP);
        for (const StrokePoint& p : line)
            glVertex2i(p.X, p.Y);
        glEnd();
    }
}

void DrawAxisMarks() {
    // The push and pop keep the shift to x 40 out of later drawing. The marks are 4 units long:
    // red along x, green along y, blue along z.
    glPushMatrix();
    glTranslatef(40, 0, 0);
    glColor3f(1, 0, 0);
    Line(0, 0, 0, 4, 0, 0);
    glColor3f(0, 1, 0);
    Line(0, 0, 0, 0, 4, 0);
    glColor3f(0, 0, 1);
    Line(0, 0, 0, 0, 0, 4);
    glPopMatrix();
}

// The sky and ground planes with the walls at their far edges, which show when the pitch
// turns the planes away from the viewer.
void DrawSkyAndGround() {
    // With d = 100 the sky quad spans x -100 to 100 and y 0 to 100. It is blue at the horizon edge
    // (y 0) and light at the top edge (y 100).
    constexpr float d = kDepth;
    glBegin(GL_QUADS);
    SkyAtHorizon();
    glVertex3f(-d, 0, 0);
    glVertex3f(d, 0, 0);
    SkyAtTop();
    glVertex3f(d, d, 0);
    glVertex3f(-d, d, 0);
    glEnd();

    glPushMatrix();
    SkyAtTop();
    glTranslatef(0, d, 0);
    // A 90° turn about x maps (x, y, 0) to (x, 0, y). The quad becomes a wall at y 100 that runs
    // 200 units from the plane toward the viewer.
    glRotatef(90, 1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-d, 0, 0);
    glVertex3f(d, 0, 0);
    glVertex3f(d, 2 * d, 0);
    glVertex3f(-d, 2 * d, 0);
    glEnd();
    glPopMatrix();

    glBegin(GL_QUADS);
    // The ground runs from its bottom colour at y -100 to its horizon colour at y 0.
    GroundAtBottom();
    glVertex3f(-d, -d, 0);
    glVertex3f(d, -d, 0);
    GroundAtHorizon();
    glVertex3f(d, 0, 0);
    glVertex3f(-d, 0, 0);
    glEnd();

    glPushMatrix();
    GroundAtBottom();
    glTranslatef(0, -d, 0);
    // A 270° turn about x maps y to -z. Local y from -200 to 0 becomes z from 200 to 0, giving a
    // wall at y -100 that also rises toward the viewer.
    glRotatef(270, 1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-d, -2 * d, 0);
    glVertex3f(d, -2 * d, 0);
    glVertex3f(d, 0, 0);
    glVertex3f(-d, 0, 0);
    glEnd();
    glPopMatrix();
}

void DrawHorizonAndLadder() {
    // The lines sit one unit in front of the planes. With the depth test off, they cover the
    // planes because they are drawn after them.
    glTranslatef(0, 0, 1);
    Colour(255, 255, 255);
    // The horizon runs the full plane width, from x -100 to 100.
    Line(-kDepth, 0, 0, kDepth, 0, 0);
    for (const LadderLine& line : PitchLadder()) {
        Line(-line.HalfWidth, line.Y, 0, line.HalfWidth, line.Y, 0);
        // Only ladder lines with a label get text, drawn at stroke size 4.
        if (!line.Label.empty()) DrawStrokeText(line.Label, line.LabelX, line.LabelY, 4);
    }
}

void DrawAircraft(float modelYaw) {
    // The symbol is seven points from x -15 to 15 that dip to y -5 twice. paintGL draws it after a
    // reset, so roll and pitch do not move it.
    AircraftColour();
    glBegin(GL_LINE_STRIP);
    for (const auto& [x, y] :
         {std::pair{-15, 0}, {-10, 0}, {-5, -5}, {0, 0}, {5, -5}, {10, 0}, {15, 0}})
        glVertex2i(x, y);
    glEnd();
    // The heading digits sit at y 47, just under the world's top edge at 50.
    DrawStrokeText(HeadingText(modelYaw), -7, 47, 4);
}

void DrawVertices(GLenum mode, const std::vector<PlaneVertex>& vertices) {
    glBegin(mode);
    for (const PlaneVertex& v : vertices)
        glVertex3f(v.X, v.Y, 0);
    glEnd();
}

// One ring per unit of acceleration; the disc sits at the measured x and y.
void DrawAcceleration(float bubbleX, float bubbleY) {
    // The grey square fills x 50 to 150, the right half of the world box. Drawn last, it covers
    // the parts of the planes that reach past x 50.
    Colour(156, 156, 156);
    glBegin(GL_QUADS);
    glVertex2f(50, -50);
    glVertex2f(150, -50);
    glVertex2f(150, 50);
    glVertex2f(50, 50);
    glEnd();

    // The origin moves to the square's centre (100, 0). The later translation adds to this one,
    // since the matrix is not pushed.
    glTranslatef(100, 0, 0);
    glLineWidth(3);
    Colour(16, 78, 139);
    // The rings are 12 units apart, one per unit of acceleration; the outer one at 48 stays inside
    // the square's half-size of 50.
    for (const float r : {12.0f, 24.0f, 36.0f, 48.0f})
        DrawVertices(GL_LINE_LOOP, RingVertices(r));

    glLineWidth(2);
    Colour(255, 255, 255);
    Line(0, -48, 0, 0, 48, 0);
    Line(-48, 0, 0, 48, 0, 0);

    // The disc moves 12 units per unit of acceleration. For example, BubbleX 1.5 puts it 18 units
    // right of centre, between the first and second rings.
    glTranslatef(bubbleX * 12, bubbleY * 12, 0);
    Colour(255, 185, 15);
    DrawVertices(GL_TRIANGLE_FAN, DiscVertices(3));
}

} // namespace

AttitudeView::AttitudeView(const AttitudeModel& model, QWidget* parent)
    : QOpenGLWidget(parent), Model(model) {
    setObjectName("AttitudeView");
    // The format is set in the constructor, before the widget's context is made at its first
    // showing.
    setFormat(ViewFormat());
}

QSurfaceFormat AttitudeView::ViewFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // A 16-bit depth buffer is requested and cleared each frame, though it is never tested.
    format.setDepthBufferSize(16);
    return format;
}

void AttitudeView::initializeGL() {
    glClearColor(0, 0, 0, 0);
    // Back faces are culled, so a plane or wall drawn facing away from the viewer does not appear.
    glEnable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glPolygonMode(GL_BACK, GL_LINE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Blending with source alpha lets the smoothed lines fade at their edges.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Later drawing covers earlier drawing: the depth buffer exists but is not tested.
    glDisable(GL_DEPTH_TEST);
}

void AttitudeView::resizeGL(int w, int h) {
    const qreal ratio = devicePixelRatioF();
    // The viewport is in device pixels; for example a 500 by 250 widget at ratio 2 gets 1000 by
    // 500.
    ViewportWidth = static_cast<int>(w * ratio);
    // A height of 0 becomes 1, so the viewport never has zero height.
    ViewportHeight = h == 0 ? 1 : static_cast<int>(h * ratio);
    Project();
}

// The world box is fixed whatever the panel's shape.
void AttitudeView::Project() const {
    glViewport(0, 0, ViewportWidth, ViewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The box is 200 by 100 world units, a 2:1 shape that matches the 500 by 250 panel. Depth runs
    // from 0 to 200 units in front of the eye.
    glOrtho(-50, 150, -50, 50, 0, 200);
    glMatrixMode(GL_MODELVIEW);
}

void AttitudeView::paintGL() {
    // The widget's framebuffer may have been rebound with a default viewport since the last
    // resize.
    Project();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glLineWidth(1);

    // Roll turns about the view axis, then pitch about x. Both apply to the axis marks, planes and
    // ladder until the reset below.
    glRotatef(Model.ModelRoll, 0, 0, 1);
    glRotatef(Model.ModelPitch, 1, 0, 0);
    DrawAxisMarks();
    // This pushes the planes kDepth units away, so pitch swings them around the eye at that
    // distance.
    glTranslatef(0, 0, -kDepth);
    DrawSkyAndGround();
    DrawHorizonAndLadder();

    // The reset keeps the aircraft symbol and the acceleration rings fixed on the screen.
    glLoadIdentity();
    DrawAircraft(Model.ModelYaw);
    DrawAcceleration(Model.BubbleX, Model.BubbleY);
}

} // namespace veltrano
