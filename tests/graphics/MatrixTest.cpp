/*
 * Checks the matrix helpers against values worked out by hand, under the row-vector convention in
 * which translation sits in row 3. Some tests read elements directly, while others send a point
 * through TransformPoint and look at where it lands. The tests share no state, so they can run in
 * any order.
 */
#include "graphics/Matrix.h"
#include <gtest/gtest.h>

namespace {

// The expectations are non-fatal, so one wrong column does not hide the other three.
void ExpectRow(const Mat4& m, int row, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(m.m[row][0], a) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][1], b) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][2], c) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][3], d) << "row " << row;
}

TEST(Matrix, LookAtFromMinusOneIsAUnitShiftAlongZ)
{
    const Mat4 view = LookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    ExpectRow(view, 0, 1, 0, 0, 0);
    ExpectRow(view, 1, 0, 1, 0, 0);
    ExpectRow(view, 2, 0, 0, 1, 0);
    ExpectRow(view, 3, 0, 0, 1, 1);
}

TEST(Matrix, LookToKeepsAxesOrthonormalAndMovesTheEyeToTheOrigin)
{
    const Vec3 eye{3, 2, -4};
    const Mat4 view = LookToLH(eye, {-1, -0.5f, 2}, {0, 1, 0});
    const Vec4 e = TransformPoint(eye, view);
    EXPECT_NEAR(e.x, 0, 1e-5);
    EXPECT_NEAR(e.y, 0, 1e-5);
    EXPECT_NEAR(e.z, 0, 1e-5);
    // A point ahead of the eye along the direction lands on +z.
    const Vec4 ahead = TransformPoint(eye + Vec3{-1, -0.5f, 2}, view);
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    // The view keeps distances, so the depth is the direction's length: sqrt(1 + 0.25 + 4).
    EXPECT_NEAR(ahead.z, std::sqrt(5.25f), 1e-5);
}

TEST(Matrix, DegenerateLookStaysFinite)
{
    // A zero direction has no length to divide by, and plain normalising would give NaN. Only
    // finiteness is required, not a particular orientation.
    const Mat4 view = LookToLH({1, 1, 1}, {0, 0, 0}, {0, 1, 0});
    for (auto& row : view.m)
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(Matrix, ProjectionsFor800By600)
{
    const Mat4 scene = PerspectiveFovLH(3.14159265f / 4, 800.0f / 600.0f, 0.001f, 10000.0f);
    // The y scale is 1 / tan(22.5°) = 2.41421; x divides it by the 4:3 aspect, giving 1.81066.
    EXPECT_NEAR(scene.m[0][0], 1.81066, 1e-5);
    EXPECT_NEAR(scene.m[1][1], 2.4142135, 1e-6);
    EXPECT_FLOAT_EQ(scene.m[2][3], 1.0f);
    EXPECT_NEAR(scene.m[2][2], 1.0000001, 1e-7);
    EXPECT_NEAR(scene.m[3][2], -0.001, 1e-9);
    const Mat4 overlay = OrthographicLH(800, 600, 0.001f, 10000.0f);
    ExpectRow(overlay, 0, 0.0025f, 0, 0, 0);
    ExpectRow(overlay, 1, 0, 0.0033333334f, 0, 0);
    EXPECT_NEAR(overlay.m[2][2], 0.0001, 1e-10);
    EXPECT_NEAR(overlay.m[3][2], -0.0000001, 1e-12);
    EXPECT_FLOAT_EQ(overlay.m[3][3], 1.0f);
}

TEST(Matrix, ProductAppliesLeftFactorFirst)
{
    // Rotate a quarter turn about z, then move: (1, 0) → (0, 1) → (10, 1).
    const Mat4 m = RotationZ(3.14159265f / 2) * Translate(10, 0, 0);
    const Vec4 p = TransformPoint({1, 0, 0}, m);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    const Vec4 q = TransformPoint({1, 0, 0}, RotationY(3.14159265f / 2));
    EXPECT_NEAR(q.z, -1, 1e-6);   // +x turns toward −z about y in a left-handed frame
    // Scaling comes second, so it multiplies the shift too: 1·2, 2·3 and 3·4, which the transpose
    // moves from row 3 to column 3.
    const Mat4 t = Transpose(Translate(1, 2, 3) * Scale(2, 3, 4));
    EXPECT_FLOAT_EQ(t.m[0][3], 2.0f);
    EXPECT_FLOAT_EQ(t.m[1][3], 6.0f);
    EXPECT_FLOAT_EQ(t.m[2][3], 12.0f);
}

} // namespace
