// The attitude drawing on a real display, read back from the view's framebuffer: horizon under
// roll and pitch, heading digits in the stroke font, the acceleration disc on its rings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/attitude/attitude_input.h"
#include "core/protocols/frame_builder.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui/attitude/attitude_view.h"
#include "gui/attitude/gl_widget.h"
#include "support/pipeline_test_access.h"

namespace veltrano {
namespace {

// World units to pixels of the 500 x 250 view: x -50 ... 150, y 50 (top) ... -50.
int PixelX(double x) {
    return static_cast<int>(std::floor((x + 50) * 2.5));
}
int PixelRow(double y) {
    return static_cast<int>(std::floor((50 - y) * 2.5));
}

bool IsSky(QColor c) {
    return c.blue() > 200 && c.red() < 150;
}
bool IsGround(QColor c) {
    return c.red() > 120 && c.green() < 130 && c.blue() < 80;
}
bool IsWhitish(QColor c) {
    return std::min({c.red(), c.green(), c.blue()}) > 110;
}
bool IsAircraft(QColor c) { // 255,69,0
    return c.red() > 150 && c.green() < 150 && c.blue() < 150;
}
bool IsDisc(QColor c) { // 255,185,15
    return c.red() > 200 && c.green() > 140 && c.green() < 230 && c.blue() < 90;
}
bool IsPanelGrey(QColor c) { // 156,156,156
    return std::abs(c.red() - 156) < 20 && std::abs(c.green() - 156) < 20 &&
           std::abs(c.blue() - 156) < 20;
}

class AttitudeViewTest : public testing::Test {
protected:
    // An inertial sentence with roll, pitch, yaw and accelerations x, y.
    QImage Draw(double roll, double pitch, double yaw, double ax = 0, double ay = 0) {
        char text[128];
        std::snprintf(text, sizeof text, "$PXIMU,%.2f,%.2f,%.2f,%.2f,%.2f,1.0", roll, pitch, yaw,
                      ax, ay);
        const std::optional<Bytes> line = BuildNmeaCommand(text);
        EXPECT_TRUE(line.has_value());
        for (uint8_t b : *line)
            PipelineTestAccess::Nmea(Owner.Pipe).FeedByte(b);
        Form.AttitudeSteps(kAttitudeImu);
        AttitudeView* view = Form.View();
        if (view == nullptr) return {};
        QElapsedTimer timer;
        timer.start();
        while (!view->isValid() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    static QColor At(const QImage& image, int x, int row) { return image.pixelColor(x, row); }

    // Whether a pixel within one of (x, row) passes the test.
    template <typename Test> static bool Near(const QImage& image, int x, int row, Test test) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(At(image, x + dx, row + dy))) return true;
        return false;
    }

    // Whether a thin aircraft-coloured line crosses the column at `row`: it straddles two pixel
    // rows, so each holds about half its colour over the sky or ground behind.
    static bool ReddensRow(const QImage& image, int x, int row) {
        const int behind = std::min(At(image, x, row - 6).red(), At(image, x, row + 6).red());
        for (int r = row - 1; r <= row + 1; ++r) {
            const QColor c = At(image, x, r);
            if (c.red() > behind + 40 && c.red() > c.green() + 40) return true;
        }
        return false;
    }

    static int FirstGroundRow(const QImage& image, int x) {
        for (int row = 0; row < image.height(); ++row)
            if (IsGround(At(image, x, row))) return row;
        return -1;
    }

    // Reads the heading's three seven-segment digits back from the picture.
    static std::string HeadingDigits(const QImage& image) {
        struct Segment {
            double Dx; // from the digit's left edge
            double Y;
        };
        // Top, upper right, lower right, bottom, lower left, upper left, middle.
        const Segment segments[7] = {{1, 47}, {2, 46}, {2, 44}, {1, 43}, {0, 44}, {0, 46}, {1, 45}};
        const int patterns[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
        std::string digits;
        for (int i = 0; i < 3; ++i) {
            const double left = -7 + 4 * i;
            int lit = 0;
            for (int s = 0; s < 7; ++s)
                if (Near(image, PixelX(left + segments[s].Dx), PixelRow(segments[s].Y), IsAircraft))
                    lit |= 1 << s;
            const int* found = std::find(std::begin(patterns), std::end(patterns), lit);
            digits +=
                found == std::end(patterns) ? '?' : static_cast<char>('0' + (found - patterns));
        }
        return digits;
    }

    Veltrano Owner;
    TGlWidget Form{Owner};
};

TEST_F(AttitudeViewTest, LevelHorizonSplitsSkyAndGroundAtTheCentre) {
    const QImage image = Draw(0, 0, 0);
    ASSERT_EQ(image.size(), QSize(500, 250));
    const int x = PixelX(-40);
    EXPECT_TRUE(IsSky(At(image, x, 60)));
    EXPECT_TRUE(IsGround(At(image, x, 190)));
    EXPECT_TRUE(IsWhitish(At(image, x, 124)) || IsWhitish(At(image, x, 125)));
    EXPECT_NEAR(FirstGroundRow(image, x), 125, 3);
    EXPECT_TRUE(IsPanelGrey(At(image, PixelX(140), PixelRow(45)))); // acceleration panel
}

struct HorizonCase {
    const char* Legend;
    double Roll;
    double Pitch;
    double YLeft;  // horizon height at x = -40
    double YRight; // at x = 30
};

TEST_F(AttitudeViewTest, HorizonTurnsWithRollAndMovesWithPitch) {
    const double t30 = std::tan(30 * M_PI / 180);
    const double s10 = 100 * std::sin(10 * M_PI / 180);
    const HorizonCase cases[] = {
        {"level", 0, 0, 0, 0},
        {"roll 30 turns it counter-clockwise", 30, 0, -40 * t30, 30 * t30},
        {"roll -30 turns it clockwise", -30, 0, 40 * t30, -30 * t30},
        {"pitch 10 lowers it", 0, 10, -s10, -s10},
    };
    for (const HorizonCase& c : cases) {
        const QImage image = Draw(c.Roll, c.Pitch, 0);
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(FirstGroundRow(image, PixelX(-40)), PixelRow(c.YLeft), 4) << c.Legend;
        EXPECT_NEAR(FirstGroundRow(image, PixelX(30)), PixelRow(c.YRight), 4) << c.Legend;
        // The aircraft symbol stays level on the centre line.
        EXPECT_TRUE(ReddensRow(image, PixelX(-12.5), PixelRow(0))) << c.Legend;
        EXPECT_TRUE(ReddensRow(image, PixelX(12.5), PixelRow(0))) << c.Legend;
    }
}

TEST_F(AttitudeViewTest, HeadingIsWrittenWithThreeStrokeDigits) {
    const std::pair<double, const char*> cases[] = {
        {7.9, "007"}, {359.99, "359"}, {45.5, "045"}, {128, "128"}, {-5, "000"},
    };
    for (const auto& [heading, digits] : cases) {
        const QImage image = Draw(0, 0, heading);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(HeadingDigits(image), digits) << heading;
    }
}

TEST_F(AttitudeViewTest, DiscMovesOneRingPerUnitOfAcceleration) {
    const int x = PixelX(100 + 12);
    const int row = PixelRow(-24);
    QImage image = Draw(0, 0, 0, 0, 0);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(IsDisc(At(image, PixelX(100), PixelRow(0))));
    EXPECT_TRUE(IsPanelGrey(At(image, x, row)));

    image = Draw(0, 0, 0, 1, -2);
    EXPECT_TRUE(IsDisc(At(image, x, row)));
    EXPECT_FALSE(IsDisc(At(image, PixelX(100), PixelRow(0))));
    // Its radius is 3 units: 7.5 pixels.
    EXPECT_TRUE(IsDisc(At(image, x + 5, row)));
    EXPECT_FALSE(IsDisc(At(image, x + 10, row)));
}

} // namespace
} // namespace veltrano
