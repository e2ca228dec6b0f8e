// The display tests' own set-up: an OpenGL context can be made current on the X display.
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

TEST(DisplaySetupTest, OpenGlContextIsAvailable) {
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    EXPECT_TRUE(context.makeCurrent(&surface));
}
