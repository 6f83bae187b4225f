// The keyboard, mouse and controller pictures: placement in pixels, colours by state, winding.
#include "render/InputDisplay.h"
#include "tests/support/StartedGraphics.h"

namespace {

using InputDisplay = StartedGraphics;

std::vector<const headless::DrawRecord*> Slice(const std::vector<const headless::DrawRecord*>& draws, size_t first,
                                               size_t count)
{
    return {draws.begin() + static_cast<ptrdiff_t>(first), draws.begin() + static_cast<ptrdiff_t>(first + count)};
}

headless::Rgba Rgba(const Colour& c) { return {c.r, c.g, c.b, c.a}; }

TEST(ButtonStateColor, ByState)
{
    const struct {
        uint8_t state;
        Colour colour;
    } cases[] = {{0, {1, 1, 1, 1}}, {1, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}, {3, {1, 0, 0, 1}}, {4, {1, 1, 1, 1}},
                 {255, {1, 1, 1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(Rgba(ButtonStateColor(static_cast<ButtonState>(c.state))), Rgba(c.colour)) << int(c.state);
}

TEST_F(InputDisplay, KeyboardSpansItsLayoutAtTheFrameAnchor)
{
    DrawKeyboardDisplay(*app, 0, -300);
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 86u);
    ExpectExtent(OverlayExtent(draws), 226.05, 712.8, -85, 146);
    // All records up: seven white keys among grey ones.
    int white = 0, grey = 0;
    for (const auto* d : draws) {
        EXPECT_EQ(d->count, 6u);
        EXPECT_EQ(d->start, 0u);
        white += d->drawColour() == headless::Rgba{1, 1, 1, 1};
        grey += d->drawColour() == Rgba(kIdleGrey);
    }
    EXPECT_EQ(white, 7);
    EXPECT_EQ(grey, 79);
    // Function key 8 sits 0.012 after key 7: 26.4 pixels, where the others step 28.6.
    EXPECT_NEAR(OverlayExtent(*draws[8]).CentreX() - OverlayExtent(*draws[7]).CentreX(), 26.4, kTolerance);
    EXPECT_NEAR(OverlayExtent(*draws[7]).CentreX() - OverlayExtent(*draws[6]).CentreX(), 28.6, kTolerance);
}

TEST_F(InputDisplay, BoundKeysTakeTheirRecordsState)
{
    // Draw index of each bound key, and its record.
    const struct {
        size_t draw;
        InputButton InputTable::*record;
    } keys[] = {{35, &InputTable::keyForward}, {36, &InputTable::keyAction}, {48, &InputTable::keyLeft},
                {49, &InputTable::keyBackward}, {50, &InputTable::keyRight}, {61, &InputTable::keySprint},
                {78, &InputTable::keyJump}};
    const ButtonState states[] = {ButtonState::Pressed, ButtonState::Held, ButtonState::Released};
    for (const auto& key : keys) {
        for (ButtonState state : states) {
            app->input.table = InputTable();
            (app->input.table.*key.record).state = state;
            const size_t before = headless::Draws().size();
            DrawKeyboardDisplay(*app, 0, -300);
            for (size_t i = 0; i < 86; ++i) {
                const headless::DrawRecord& d = headless::Draws()[before + i];
                if (i == key.draw)
                    EXPECT_EQ(d.drawColour(), Rgba(ButtonStateColor(state))) << "key " << i;
                else
                    EXPECT_NE(d.drawColour(), Rgba(ButtonStateColor(state))) << "key " << i;
            }
        }
    }
}

TEST_F(InputDisplay, MouseButtonsStandAboveTheBody)
{
    app->input.table.mouseMiddle.state = ButtonState::Held;
    DrawMouseDisplay(*app, 90, -330);
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 4u);
    ExpectExtent(OverlayExtent(draws), 301.2, 362.8, 159.5, 242);
    ExpectExtent(OverlayExtent(*draws[1]), 90 + 0.10825 * 2200, 90 + 0.11175 * 2200, 330 - 0.05 * 2200,
                 330 - 0.04 * 2200);
    EXPECT_EQ(draws[0]->drawColour(), (headless::Rgba{1, 1, 1, 1}));
    EXPECT_EQ(draws[1]->drawColour(), (headless::Rgba{0, 0, 1, 1}));
    EXPECT_EQ(draws[3]->drawColour(), Rgba(kIdleGrey));
}

TEST_F(InputDisplay, ControllerPictureSitsRightOfTheKeyboard)
{
    DrawGamepadDisplay(*app, 0, -300);
    const auto draws = NewDraws();
    ASSERT_EQ(draws.size(), 19u);
    EXPECT_EQ(draws[0]->start, 6u);
    EXPECT_EQ(draws[0]->count, 18u);
    // Layout 0.199375 … 0.260625, that is 438.6 … 573.4 rounded.
    ExpectExtent(OverlayExtent(*draws[0]), 438.625, 573.375, 151.5, 228.5);
    EXPECT_NEAR(OverlayExtent(Slice(draws, 11, 2)).top, 245, kTolerance);   // triggers
    for (size_t well : {15, 16}) {
        const Extent e = OverlayExtent(*draws[well]);
        EXPECT_NEAR(e.CentreX(), well == 15 ? 487.3 : 524.7, kTolerance);
        EXPECT_NEAR(e.CentreY(), 183.4, kTolerance);
        EXPECT_NEAR(e.right - e.left, 30.8, 0.01);
        EXPECT_EQ(draws[well]->count, 120u);
    }
}

TEST_F(InputDisplay, KnobsMoveFourPointFourPixelsPerUnit)
{
    const struct {
        float lx, ly;
        double dx, dy;   // of the left knob's centre, y up
    } cases[] = {{0, 0, 0, 0}, {1, 0, 4.4, 0}, {0, 1, 0, -4.4}, {-0.5f, -1, -2.2, 4.4}, {1, 1, 4.4, -4.4}};
    for (const auto& c : cases) {
        app->input.gamepads[0].leftX.delta = c.lx;
        app->input.gamepads[0].leftY.delta = c.ly;
        app->input.gamepads[0].rightX.delta = -c.lx;
        const size_t before = headless::Draws().size();
        DrawGamepadDisplay(*app, 0, -300);
        const Extent left = OverlayExtent(headless::Draws()[before + 17]);
        const Extent right = OverlayExtent(headless::Draws()[before + 18]);
        EXPECT_NEAR(left.CentreX() - 487.3, c.dx, 0.01);
        EXPECT_NEAR(left.CentreY() - 183.4, c.dy, 0.01);
        EXPECT_NEAR(right.CentreX() - 524.7, -c.dx, 0.01);
        EXPECT_NEAR(left.right - left.left, 19.8, 0.01);
    }
}

TEST_F(InputDisplay, EveryControllerButtonLightsItsOwnShape)
{
    // Draw index of each record's shape: quads 1 … 14, the stick clicks colour the knobs (disks
    // carry their colour in the vertices and pass white per draw).
    const struct {
        GamepadButton button;
        size_t draw;
    } buttons[] = {{GamepadButton::Back, 1},        {GamepadButton::Start, 2},        {GamepadButton::DPadLeft, 3},
                   {GamepadButton::DPadRight, 4},   {GamepadButton::DPadDown, 5},     {GamepadButton::DPadUp, 6},
                   {GamepadButton::X, 7},           {GamepadButton::B, 8},            {GamepadButton::A, 9},
                   {GamepadButton::Y, 10},          {GamepadButton::LeftTrigger, 11}, {GamepadButton::RightTrigger, 12},
                   {GamepadButton::LeftBumper, 13}, {GamepadButton::RightBumper, 14}, {GamepadButton::LeftStick, 17},
                   {GamepadButton::RightStick, 18}};
    const headless::Rgba blue{0, 0, 1, 1};
    for (const auto& b : buttons) {
        app->input.gamepads[0] = GamepadState();
        app->input.gamepads[0].button(b.button).state = ButtonState::Held;
        const size_t before = headless::Draws().size();
        DrawGamepadDisplay(*app, 0, -300);
        for (size_t i = 0; i < 19; ++i) {
            const headless::DrawRecord& d = headless::Draws()[before + i];
            const bool lit = d.DrawnColours().front() == blue;
            EXPECT_EQ(lit, i == b.draw) << "shape " << i << " for button " << int(b.button);
        }
    }
}

TEST_F(InputDisplay, BumperCoversTheLowestStripOfItsTrigger)
{
    const Extent trigger = OverlayExtent(*[&] { DrawGamepadDisplay(*app, 0, -300); return NewDraws()[11]; }());
    const Extent bumper = OverlayExtent(*NewDraws()[13]);
    EXPECT_NEAR(bumper.bottom, trigger.bottom, kTolerance);
    EXPECT_NEAR(bumper.top - bumper.bottom, 0.0025 * 2200, kTolerance);
    EXPECT_GT(bumper.right - bumper.left, trigger.right - trigger.left);
}

TEST_F(InputDisplay, EveryTriangleFacesTheViewer)
{
    DrawKeyboardDisplay(*app, 0, -300);
    DrawMouseDisplay(*app, 90, -330);
    DrawGamepadDisplay(*app, 0, -300);
    for (const auto* d : NewDraws()) {
        const auto p = d->WindowPixels();
        ASSERT_EQ(p.size() % 3, 0u);
        for (size_t i = 0; i < p.size(); i += 3)
            EXPECT_GT(ScreenWinding(p[i], p[i + 1], p[i + 2]), 0) << "triangle " << i / 3;
    }
}

TEST_F(InputDisplay, DisplaysRewriteTheirShapesFirst)
{
    DrawGamepadDisplay(*app, 0, -300);   // leaves the disk in the buffers
    DrawMouseDisplay(*app, 90, -330);
    const auto draws = NewDraws();
    const headless::DrawRecord& quad = *draws.back();
    ASSERT_EQ(quad.vertices().size(), 4u);
    EXPECT_EQ(quad.vertices()[2].x, 0.5f);
    EXPECT_EQ(quad.vertices()[2].y, 1.0f);
}

} // namespace

namespace {
TEST_F(InputDisplay, QuadElementIsTheProductOfItsFourTransforms)
{
    const float cases[][6] = {{0.01f, 0.009f, 0.107775f, -0.09f, 0, -300}, {0.0035f, 0.01f, 0.11f, -0.05f, 90, -330},
                              {0.07f, 0.01f, 0.19775f, -0.165f, -12.5f, 40.25f}};
    for (const auto& c : cases) {
        DrawQuadElement(*app, c[4], c[5], c[0], c[1], c[2], c[3], kWhite);
        const Mat4 expected = Scale(c[0], c[1], 1) * Translate(c[2], c[3], 0) * Scale(2200, 2200, 1) *
                              Translate(c[4], -c[5], 0);
        const headless::Matrix world = NewDraws().back()->world();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(world[r][k], expected.m[r][k]) << r << "," << k;
    }
}
} // namespace
