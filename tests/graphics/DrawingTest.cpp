// The primitive helpers, checked in window pixels of an 800 x 600 window.
#include "tests/support/StartedGraphics.h"
#include <cstring>

namespace {

using Drawing = StartedGraphics;

TEST_F(Drawing, ThickLineIsCentredOnItsSegment)
{
    DrawThickLine(app->graphics, 2, 0, 0, 10, 0, kWhite, kWhite, kWhite);
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->count, 6u);
    EXPECT_EQ(draws[0]->topology, gfx::Topology::TriangleList);
    ExpectExtent(OverlayExtent(*draws[0]), 0, 10, -1, 1);   // y down 0 ± 1 is y up 0 ± 1
}

TEST_F(Drawing, ThickLineFollowsAnySlopeWithSquareEnds)
{
    // From (10, 20) to (40, 60) in y-down pixels: 50 long, turned onto the segment.
    DrawThickLine(app->graphics, 4, 10, 20, 40, 60, kWhite, kWhite, kWhite);
    const auto pixels = NewDraws()[0]->WindowPixels();
    // First triangle (0, 3, 2): vertex 0 lies 2 pixels to the side of point 1.
    const double dx = pixels[0].x - (400 + 10), dy = pixels[0].y - (300 + 20);
    EXPECT_NEAR(std::hypot(dx, dy), 2.0, kTolerance);
    EXPECT_NEAR(dx * 30 + dy * 40, 0.0, kTolerance);   // perpendicular to the segment
    const Extent e = OverlayExtent(*NewDraws()[0]);
    EXPECT_NEAR(e.right, 40 + 2 * 0.8, kTolerance);
}

TEST_F(Drawing, DegenerateThickLineDrawsNothingVisible)
{
    DrawThickLine(app->graphics, 3, 5, 5, 5, 5, kWhite, kWhite, kWhite);
    const Extent e = OverlayExtent(*NewDraws()[0]);
    EXPECT_NEAR(e.right - e.left, 0, kTolerance);
    for (float v : NewDraws()[0]->constants())
        EXPECT_TRUE(std::isfinite(v));
}

// A segment's turn is the sine and cosine of its angle atan2(dy, dx) rounded to float: the
// world matrix of its draw holds those bits, whichever way the segment runs (along an axis,
// either sign of zero, slanted or of no length).
TEST_F(Drawing, ThickLineTurnIsTheSineAndCosineOfItsAngleToTheBit)
{
    const float kNegZero = -0.0f;
    const float segments[][4] = {
        {0, 0, 10, 0},   {10, 0, 0, 0},   {0, 0, 0, 10},   {0, 10, 0, 0},  {5, 3, 5, -7.5f},
        {-3, kNegZero, 4, 0}, {4, 0, -3, kNegZero}, {-3, 0, 4, kNegZero}, {4, kNegZero, -3, 0},
        {kNegZero, 2, 0, 9}, {0, 2, kNegZero, -9}, {1, 2, 4, 6}, {2, 2, 2, 2}, {kNegZero, 0, 0, kNegZero},
    };
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const auto& g : segments) {
        DrawThickLine(app->graphics, 2, g[0], g[1], g[2], g[3], kWhite, kWhite, kWhite);
        // The helper works with y up: both ends' y are negated first.
        const float y1 = -g[1], y2 = -g[3];
        const double angle = std::atan2(static_cast<double>(y2) - y1, static_cast<double>(g[2]) - g[0]);
        const Mat4 expected = RotationZSinCos(std::sin(static_cast<float>(angle)), std::cos(static_cast<float>(angle))) *
                              Translate(g[0], y1, 0);
        const headless::Matrix world = NewDraws().back()->world();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(bits(world[r][c]), bits(expected.m[r][c]))
                    << g[0] << " " << g[1] << " " << g[2] << " " << g[3] << " row " << r << " column " << c;
    }
}

TEST_F(Drawing, RectangleHangsAboveItsLowerLeftCorner)
{
    DrawRect(app->graphics, 200, 10, -100, 50, kWhite, kWhite);
    // y 40 … 50 downward is −50 … −40 upward.
    ExpectExtent(OverlayExtent(*NewDraws()[0]), -100, 100, -50, -40);
}

TEST_F(Drawing, OutlineStripsMeetAtFilledCorners)
{
    DrawRectOutline(app->graphics, 200, 10, -100, 50, 1, kWhite, kWhite);
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 4u);
    ExpectExtent(OverlayExtent(*draws[0]), -100.5, 100.5, -50.5, -49.5);   // bottom, 201 long
    ExpectExtent(OverlayExtent(*draws[1]), 99.5, 100.5, -50.5, -39.5);     // right
    ExpectExtent(OverlayExtent(*draws[2]), -100.5, 100.5, -40.5, -39.5);   // top, 201 long
    ExpectExtent(OverlayExtent(*draws[3]), -100.5, -99.5, -50.5, -39.5);   // left
}

TEST_F(Drawing, OverlayFramePutsTheOriginAtTheCentre)
{
    DrawLine2D(app->graphics, 0, 0, -400, 300, kWhite, kWhite, kWhite);
    const auto pixels = NewDraws()[0]->WindowPixels();
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_NEAR(pixels[0].x, 400, kTolerance);
    EXPECT_NEAR(pixels[0].y, 300, kTolerance);
    EXPECT_NEAR(pixels[1].x, 0, kTolerance);     // (−w/2, +h/2 downward): bottom-left corner
    EXPECT_NEAR(pixels[1].y, 600, kTolerance);
    EXPECT_EQ(NewDraws()[0]->topology, gfx::Topology::LineList);
}

TEST_F(Drawing, ConstantsCarryTheMatricesTransposedAndTheColor)
{
    app->graphics.drawWorld = Translate(1, 2, 3);
    app->graphics.viewMatrix = RotationY(0.5f);
    DrawBox(app->graphics, 0.1f, 0.2f, 0.3f, {0.5f, 0.6f, 0.7f, 1}, {1, 0.5f, 0.25f, 1});
    const headless::DrawRecord& d = *NewDraws()[0];
    // Float k of the block is row k % 4, column k / 4 of the row-vector matrix.
    EXPECT_FLOAT_EQ(d.constants()[12], 0.0f);
    EXPECT_FLOAT_EQ(d.constants()[3], 1.0f);
    EXPECT_FLOAT_EQ(d.constants()[7], 2.0f);
    EXPECT_FLOAT_EQ(d.constants()[11], 3.0f);
    const headless::Matrix view = d.view();
    const Mat4 expected = RotationY(0.5f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(view[r][c], expected.m[r][c]);
    EXPECT_FLOAT_EQ(d.projection()[0][0], app->graphics.sceneProjection.m[0][0]);
    EXPECT_EQ(d.drawColor(), (headless::Rgba{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(d.DrawnColors()[0], (headless::Rgba{0.5f, 0.3f, 0.175f, 1}));
}

TEST_F(Drawing, BoxShowsOnlyItsOuterFaces)
{
    // Seen from (0, 0, −1): the near face (z = −hz) turns clockwise on screen, the far one not.
    DrawBox(app->graphics, 0.2f, 0.2f, 0.2f, kWhite, kWhite);
    const headless::DrawRecord& d = *NewDraws()[0];
    ASSERT_EQ(d.count, 36u);
    ASSERT_EQ(d.vertices().size(), 8u);
    const auto p = d.WindowPixels();
    EXPECT_GT(ScreenWinding(p[0], p[1], p[2]), 0);     // (0, 3, 2): near face
    EXPECT_GT(ScreenWinding(p[3], p[4], p[5]), 0);     // (0, 2, 1)
    EXPECT_LT(ScreenWinding(p[30], p[31], p[32]), 0);  // (6, 4, 5): far face, culled
    EXPECT_LT(ScreenWinding(p[33], p[34], p[35]), 0);  // (6, 7, 4)
}

TEST_F(Drawing, FailedMappingsSkipTheCopyButStillDraw)
{
    DrawRect(app->graphics, 10, 10, 0, 0, kWhite, kWhite);
    headless::FailOperation("Map", static_cast<Result>(0x80004005u), 0);
    DrawRect(app->graphics, 50, 50, 100, 100, kBlack, {0, 0, 1, 1});
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 2u);
    // The second draw sees the first one's vertices and constants.
    ExpectExtent(OverlayExtent(*draws[1]), 0, 10, 0, 10);
    EXPECT_EQ(draws[1]->drawColor(), (headless::Rgba{1, 1, 1, 1}));
    const auto calls = headless::CallNames(-1);
    // The first draw's vertices, indices and constants.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Unmap"), 3);
}

} // namespace
