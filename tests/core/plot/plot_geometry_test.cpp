// Scatter plot geometry: scale and labels, transform with the antimeridian, radii, marks and
// their density, marker colours, wedges and sky view positions.
#include "core/plot/plot_geometry.h"

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "core/panels/satellite_entry.h"
#include "core/plot/density_map.h"
#include "core/plot/plot_wedge.h"
#include "core/plot/sky_geometry.h"

namespace veltrano {
namespace {

// ComputePlotScale and PlotTransform take angles in radians, so the cases are written in degrees
// and converted here.
double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// SpanMetres is the ground width of the picture. Inner and Outer are the scale marks at a sixth
// and a third of that width.
struct ScaleCase {
    const char* Legend;
    double LatitudeDeg;
    int Zoom;
    double Span;
    const char* Inner; // label of span/6
    const char* Outer; // label of span/3
};

TEST(PlotGeometryTest, SpanAndScaleLabelsByZoom) {
    // Each zoom step halves the span: 48004934.737 / 2^10 = 46879.819 at zoom 10, and / 2^20 =
    // 45.781073 at zoom 20. At 55.75 N the zoom 22 span of 11.445 m shrinks by cos 55.75 (about
    // 0.5628) to 6.441 m.
    const ScaleCase kCases[] = {
        {"zoom 0 at the equator", 0, 0, 48004934.737, " 8001km ", " 16002km "},
        {"zoom 28 at the equator", 0, 28, 0.17883232, " 0.03m ", " 0.06m "},
        {"zoom 10 at the equator", 0, 10, 46879.819, " 7.8km ", " 15.6km "},
        {"zoom 20 at the equator", 0, 20, 45.781073, " 7.6m ", " 15.3m "},
        {"zoom 22 at 55.75 N", 55.75, 22, 6.441453, " 1.1m ", " 2.1m "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const PlotScale s = ComputePlotScale({Rad(c.LatitudeDeg), 0, 0}, c.Zoom);
        // The tolerance is one part in a million of the span, since spans run from 48 million
        // metres down to 0.18 m.
        EXPECT_NEAR(s.SpanMetres, c.Span, c.Span * 1e-6);
        // The picture is 307 pixels wide, so pixels per metre is 307 divided by the span.
        EXPECT_DOUBLE_EQ(s.PixelsPerMetre, 307 / s.SpanMetres);
        // The label format follows the span, not the value. At zoom 10 the span of 46879.8 m lies
        // between 6000 and 60000, so span/6 = 7813.3 m prints with one decimal as 7.8km.
        EXPECT_EQ(ScaleLabelText(s.SpanMetres / 6, s.SpanMetres), c.Inner);
        EXPECT_EQ(ScaleLabelText(s.SpanMetres / 3, s.SpanMetres), c.Outer);
    }
}

// The format changes at spans of 0.6, 60, 6000 and 60000 m: two decimals in metres below 0.6, one
// decimal below 60, whole metres below 6000, one decimal in km below 60000, and whole km from
// there on. Each pair of cases sits just below a boundary and then on it.
TEST(PlotGeometryTest, ScaleLabelFormatFollowsTheSpanBoundaries) {
    const struct {
        double Value, Span;
        const char* Expected;
    } kCases[] = {
        {0.0512, 0.5999, " 0.05m "}, {0.0512, 0.6, " 0.1m "},   {20.04, 59.99, " 20.0m "},
        {20.04, 60, " 20m "},        {2000, 5999.9, " 2000m "}, {2000, 6000, " 2.0km "},
        {20000, 59999, " 20.0km "},  {20000, 60000, " 20km "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Span);
        EXPECT_EQ(ScaleLabelText(c.Value, c.Span), c.Expected);
    }
}

// At the equator the parallel radius is the equatorial 6378137 m, and the meridian radius is the
// smaller 6335439.33 m. At 45 degrees the 100 m height adds in full to the meridian radius, but
// only as 100 cos 45 to the parallel one, which is measured from the axis.
TEST(PlotGeometryTest, RadiiOfCurvature) {
    const PlotScale equator = ComputePlotScale({0, 0, 0}, 0);
    EXPECT_NEAR(equator.MeridianRadius, 6335439.327293721, 1e-6);
    EXPECT_NEAR(equator.ParallelRadius, 6378137.0, 1e-6);
    const PlotScale mid = ComputePlotScale({Rad(45), 0, 100}, 0);
    EXPECT_NEAR(mid.MeridianRadius, 6367381.8156 + 100, 1e-3);
    EXPECT_NEAR(mid.ParallelRadius, 4517590.8788 + 100 * std::cos(Rad(45)), 1e-3);
}

TEST(PlotGeometryTest, OneMetreNorthIsPixelsPerMetreAboveTheCentreRow) {
    const ReferencePoint ref{0, 0, 0};
    const PlotScale s = ComputePlotScale(ref, 20);
    // At zoom 20 on the equator, 307 / 45.781073 = 6.7058 pixels per metre.
    EXPECT_NEAR(s.PixelsPerMetre, 6.7058, 1e-4);
    // A latitude of 1 / kPlotEarthRadius radians is one metre north of the reference. Rows grow
    // downward, so the point sits above the centre row.
    const PlotPixel p = PlotTransform(ref, s.PixelsPerMetre, 1.0 / kPlotEarthRadius, 0);
    EXPECT_EQ(p, (PlotPixel{153, 146})); // 153 - 6.7058, truncated
    // The reference itself maps to the centre pixel (153, 153) of the 307 by 307 picture.
    EXPECT_EQ(PlotTransform(ref, s.PixelsPerMetre, 0, 0), (PlotPixel{153, 153}));
}

TEST(PlotGeometryTest, AntimeridianIsCrossedTheShortWay) {
    const double ppm = ComputePlotScale({0, Rad(179.9), 0}, 10).PixelsPerMetre;
    // 0.2 degrees at the equator is 22.2 km, 145.6 pixels at zoom 10.
    EXPECT_EQ(PlotTransform({0, Rad(179.9), 0}, ppm, 0, Rad(-179.9)), (PlotPixel{298, 153}));
    // This mirrors the case above. From 179.9 W, the point at 179.9 E lies 0.2 degree west, so x =
    // 153 - 145.6 truncates to 7. The first case gives 153 + 145.6, truncated to 298.
    EXPECT_EQ(PlotTransform({0, Rad(-179.9), 0}, ppm, 0, Rad(179.9)), (PlotPixel{7, 153}));
    // A wrapped longitude difference takes the short way round: -359.8 degrees becomes +0.2, and
    // +359.8 becomes -0.2.
    EXPECT_NEAR(WrapLongitudeDelta(Rad(-359.8)), Rad(0.2), 1e-15);
    EXPECT_NEAR(WrapLongitudeDelta(Rad(359.8)), Rad(-0.2), 1e-15);
}

TEST(PlotGeometryTest, FarAndInvalidPositionsFallOutsideThePicture) {
    const ReferencePoint ref{0, 0, 0};
    // At zoom 28 the picture spans about 0.18 m, so a point 80 degrees south and 120 degrees east
    // lands far outside it.
    const double ppm = ComputePlotScale(ref, 28).PixelsPerMetre;
    const PlotPixel far = PlotTransform(ref, ppm, Rad(-80), Rad(120));
    EXPECT_FALSE(InsidePlot(far.X, far.Y));
    // A NaN latitude must also give a pixel that InsidePlot rejects, so the point is never drawn.
    const PlotPixel nan = PlotTransform(ref, ppm, std::nan(""), 0);
    EXPECT_FALSE(InsidePlot(nan.X, nan.Y));
}

TEST(PlotGeometryTest, OffsetFromReferenceUsesTheEllipsoidRadii) {
    const ReferencePoint ref{Rad(45), Rad(179.99), 0};
    const PlotScale s = ComputePlotScale(ref, 20);
    // The point is 1e-6 radian north of the reference and, across the antimeridian, 0.02 degree
    // east of it. Each offset is therefore its radius times its angle.
    const PlotOffset o = OffsetFromReference(ref, s, Rad(45) + 1e-6, Rad(-179.99));
    EXPECT_NEAR(o.North, s.MeridianRadius * 1e-6, 1e-9);
    EXPECT_NEAR(o.East, s.ParallelRadius * Rad(0.02), 1e-6);
    // The meridian radius at 45 degrees, about 6367381.8 m, times 1e-6 gives 6.367 m, printed with
    // three decimals and a unit.
    EXPECT_EQ(MetresLabelText(o.North), "6.367 m");
    // A tiny negative value keeps its minus sign after it rounds to 0.000.
    EXPECT_EQ(MetresLabelText(-0.0004), "-0.000 m");
}

// Pixels of a mark that a drawing would touch.
std::set<std::pair<int, int>> DrawnPixels(int x, int y) {
    // A set makes the comparison blind to the order of BlobPixels and to any pixel it lists twice.
    std::set<std::pair<int, int>> drawn;
    for (const PlotPixel& p : BlobPixels(x, y)) {
        // Only the pixels InsidePlot accepts are kept, and the edge cases below compare exactly
        // those.
        if (InsidePlot(p.X, p.Y)) drawn.insert({p.X, p.Y});
    }
    return drawn;
}

TEST(PlotGeometryTest, BlobIsASquareWithoutCornersClippedAtTheEdges) {
    // Around (10, 10) the mark covers x 9..12 and y 8..11. That is a 4 by 4 square without its
    // corners (9,8), (12,8), (9,11) and (12,11), which leaves 12 pixels.
    const std::set<std::pair<int, int>> whole = {{10, 11}, {11, 11}, {9, 10}, {10, 10},
                                                 {11, 10}, {12, 10}, {9, 9},  {10, 9},
                                                 {11, 9},  {12, 9},  {10, 8}, {11, 8}};
    EXPECT_EQ(DrawnPixels(10, 10), whole);
    const std::set<std::pair<int, int>> topLeft = {{0, 1}, {1, 1}, {0, 0}, {1, 0}, {2, 0}};
    // At (0, 0) the same shape is shifted by -10 and clipped. Row 0 keeps x 0..2, and row 1 keeps
    // x 0..1, because x -1 and the corner (2, 1) drop out.
    EXPECT_EQ(DrawnPixels(0, 0), topLeft);
    const std::set<std::pair<int, int>> bottomRight = {
        {305, 306}, {306, 306}, {305, 305}, {306, 305}, {306, 304}};
    // At (306, 306), rows 305 and 306 keep x 305..306. Row 304 keeps only 306, because its corner
    // at 305 is cut. Anything at 307 lies outside.
    EXPECT_EQ(DrawnPixels(306, 306), bottomRight);
    // A mark wholly beyond the left edge, or wholly below the bottom, draws nothing.
    EXPECT_TRUE(DrawnPixels(-3, 5).empty());
    EXPECT_TRUE(DrawnPixels(100, 309).empty());
}

TEST(PlotGeometryTest, DensityBrightensFromGreyAndSaturatesAtWhite) {
    DensityMap density;
    // An untouched cell reads 127. Each Hit adds one and returns the new value, so 128 hits in all
    // take the cell from 127 to 255. Further hits stay at 255.
    EXPECT_EQ(density.At(5, 7), 127);
    EXPECT_EQ(density.Hit(5, 7), 128);
    for (int i = 0; i < 126; ++i)
        density.Hit(5, 7);
    EXPECT_EQ(density.At(5, 7), 254);
    EXPECT_EQ(density.Hit(5, 7), 255);
    EXPECT_EQ(density.Hit(5, 7), 255);
    EXPECT_EQ(density.At(7, 5), 127) << "row and column are not swapped";
    // Index multiplies its first argument by 307. So (1, 0) is the first cell of the second row,
    // and (306, 306) is the last cell of the grid.
    EXPECT_EQ(DensityMap::Index(1, 0), 307);
    EXPECT_EQ(DensityMap::Index(306, 306), 307 * 307 - 1);
    // Clear brings the hit cell back to the starting grey of 127.
    density.Clear();
    EXPECT_EQ(density.At(5, 7), 127);
}

TEST(PlotGeometryTest, MarkerAndMapColours) {
    const struct {
        int32_t Code;
        Rgb Marker;
        const char* Word;
    } kCases[] = {
        {0, {255, 0, 0}, "blue"},     {1, {255, 0, 0}, "red"},    {4, {0, 159, 0}, "green"},
        {5, {255, 127, 0}, "orange"}, {6, {0, 255, 255}, "blue"}, {2, {255, 0, 0}, "blue"},
    };
    // The marker colour and the map word are matched separately: code 0 has a red marker but the
    // word blue, and code 2 gets the same pair as code 0.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(MarkerColour(c.Code), c.Marker);
        EXPECT_STREQ(MapColourWord(c.Code), c.Word);
    }
}

struct WedgeCase {
    const char* Legend;
    WedgeShape Shape;
    PlotPixel Start;
    PlotPixel Tip;
    PlotPixel Seed;
    size_t ArcPoints;
};

TEST(PlotWedgeTest, WedgesPointAlongTheirBearing) {
    // Arc points come one per degree, with both ends counted: 9 for the 8 degree arrows and 17 for
    // the 16 degree dial. Tip lies on the outer radius along the bearing. Seed lies between the
    // two radii, for example row 26 for north, halfway between rows 51 and 0.
    const WedgeCase kCases[] = {
        // Arrows run from the middle circle (102) to the outer one (153), 8 degrees wide.
        {"course north", CourseWedge(0), {160, 51}, {153, 0}, {153, 26}, 9},
        {"course east", CourseWedge(90), {254, 160}, {306, 153}, {280, 153}, 9},
        {"heading south", HeadingWedge(180), {145, 254}, {153, 306}, {153, 280}, 9},
        {"yaw west", ImuYawWedge(270), {51, 145}, {0, 153}, {26, 153}, 9},
        // The dial runs from the inner circle (51) to the middle one (102), 16 degrees wide.
        {"speed 0 points west", SpeedWedge(0), {102, 145}, {51, 153}, {77, 153}, 17},
        {"speed 90 points north", SpeedWedge(90), {160, 102}, {153, 51}, {153, 77}, 17},
        {"speed beyond 180 stays east", SpeedWedge(500), {203, 160}, {255, 152}, {229, 153}, 17},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        const WedgeOutline o = OutlineOf(c.Shape);
        // ASSERT ends the case before front() could be read from an empty or short arc.
        ASSERT_EQ(o.Arc.size(), c.ArcPoints);
        EXPECT_EQ(o.Arc.front(), c.Start);
        EXPECT_EQ(o.Tip, c.Tip);
        EXPECT_EQ(o.Seed, c.Seed);
    }
}

TEST(PlotWedgeTest, ColoursAndNonFiniteAngles) {
    EXPECT_EQ(CourseWedge(0).Brush, (Rgb{255, 0, 0}));
    EXPECT_EQ(HeadingWedge(0).Brush, (Rgb{0, 0, 255}));
    EXPECT_EQ(ImuYawWedge(0).Brush, (Rgb{255, 127, 0}));
    EXPECT_EQ(SpeedWedge(0).Brush, (Rgb{0, 128, 0}));
    EXPECT_EQ(SpeedWedge(0).Pen, (Rgb{192, 192, 192}));
    // A NaN heading yields an arc of one point and a seed that InsidePlot rejects.
    const WedgeOutline o = OutlineOf(HeadingWedge(std::nanf("")));
    ASSERT_EQ(o.Arc.size(), 1u);
    EXPECT_FALSE(InsidePlot(o.Seed.X, o.Seed.Y));
}

TEST(SkyGeometryTest, ElevationRingsAndCompassPoints) {
    // Elevation maps linearly to radius, from 90 at the centre to 0 on the 153 pixel outer circle.
    // At 30 degrees the radius is 153 * 60/90 = 102, so north-east gives x = 153 + 72.1 and y =
    // 153 - 72.1, truncated to 225 and 80. At -10 degrees the radius is 170, giving x = 323.
    const struct {
        const char* Legend;
        int32_t Elevation, Azimuth;
        PlotPixel Expected;
    } kCases[] = {
        {"zenith at the centre", 90, 123, {153, 153}},
        {"horizon east", 0, 90, {306, 152}},
        {"horizon north", 0, 0, {153, 0}},
        {"horizon south", 0, 180, {153, 306}},
        {"horizon west", 0, 270, {0, 153}},
        {"30 degrees north-east", 30, 45, {225, 80}},
        {"below the horizon lies outside the outer circle", -10, 90, {323, 152}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(SkyPosition(c.Elevation, c.Azimuth), c.Expected);
    }
}

TEST(SkyGeometryTest, LabelsAndSystemStyles) {
    const struct {
        uint8_t System, Number;
        const char* Text;
        int OffsetX;
    } kLabels[] = {
        {kSystemGps, 5, "5", -3}, {kSystemGps, 12, "12", -6},  {kSystemSbas, 120, "120", -9},
        {kSystemQ, 6, "Q6", -9},  {kSystemBeidou, 9, "9", -3}, {kSystemGlonass, 10, "10", -6},
    };
    // A label moves 3 pixels left per character: 5 gives -3, 12 gives -6, and 120 or Q6 give -9.
    for (const auto& c : kLabels) {
        SCOPED_TRACE(c.Text);
        const SkyLabel label = SkyLabelOf(c.System, c.Number);
        EXPECT_EQ(label.Text, c.Text);
        EXPECT_EQ(label.OffsetX, c.OffsetX);
    }
    // kSystemNone and the value 3 have no style, so callers must check the optional before using
    // ->.
    EXPECT_FALSE(SkySystemStyleOf(kSystemNone).has_value());
    EXPECT_FALSE(SkySystemStyleOf(3).has_value());
    // kSystemQ is drawn with the SBAS box.
    EXPECT_EQ(SkySystemStyleOf(kSystemQ)->Box, SkySystemBox::Sbas);
    EXPECT_EQ(SkySystemStyleOf(kSystemGalileo)->Bright, (Rgb{255, 127, 0}));
    EXPECT_EQ(SkySystemStyleOf(kSystemBeidou)->Dim, (Rgb{95, 0, 95}));
    EXPECT_EQ(SkyBoxColour(SkySystemBox::Gps, true), (Rgb{0, 0, 255}));
    EXPECT_EQ(SkyBoxColour(SkySystemBox::Sbas, false), (Rgb{0, 63, 0}));
    EXPECT_EQ(SkyBoxColour(SkySystemBox::Gll, false), (Rgb{127, 63, 0}));
}

} // namespace
} // namespace veltrano
