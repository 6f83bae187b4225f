// The keyboard, mouse and controller pictures: placement in pixels, colours by state, winding.
#include "render/InputDisplay.h"
#include "tests/support/StartedGraphics.h"
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using InputDisplay = StartedGraphics;

// The draws issued from position `from` of the record on.
std::vector<const headless::DrawRecord*> DrawsSince(size_t from)
{
    // The pointers refer into the record itself, so callers take them after drawing and finish
    // with them before drawing again. If nothing was issued since `from`, the result is empty.
    std::vector<const headless::DrawRecord*> draws;
    for (size_t i = from; i < headless::Draws().size(); ++i)
        draws.push_back(&headless::Draws()[i]);
    return draws;
}

TEST(ButtonStateColor, ByState)
{
    // The state is kept as a plain number so that values past the four lowest can be tried too: 4
    // and 255 must come out white, the same as 0.
    const struct {
        uint8_t state;
        Color color;
    } cases[] = {{0, {1, 1, 1, 1}}, {1, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}, {3, {1, 0, 0, 1}}, {4, {1, 1, 1, 1}},
                 {255, {1, 1, 1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(Rgba(ButtonStateColor(static_cast<ButtonState>(c.state))), Rgba(c.color)) << int(c.state);
}

TEST_F(InputDisplay, KeyboardSpansItsLayoutAtTheFrameAnchor)
{
    DrawKeyboardDisplay(app->graphics, app->input.table, 0, -300);
    // At 55 keys to a draw, 86 keys make one draw of 55 and one of 31. Primitives joins them
    // again, so key k owns triangles 2k and 2k + 1 whichever draw it fell into.
    const auto draws = NewDraws();
    EXPECT_EQ(draws.size(), 2u) << "86 keys, 55 to a draw";
    const auto keys = Primitives(draws);
    ASSERT_EQ(keys.size(), 2u * 86);
    // Overlay coordinates have their origin at the window's centre with y up. The left edge of
    // Ctrl at window x 626.05 becomes 626.05 - 400 = 226.05, and the bottom of the arrow keys at
    // row 385 becomes 300 - 385 = -85.
    ExpectExtent(OverlayExtent(draws), 226.05, 712.8, -85, 146);
    // All records up: seven white keys among grey ones.
    int white = 0, grey = 0;
    // One vertex stands for the whole key here; ExpectElement checks the remaining vertices in the
    // element tests. The seven white ones are W, E, A, S, D, LShift and Space, the rows of
    // kKeyboard that name a record.
    for (size_t k = 0; k < 86; ++k) {
        white += keys[2 * k].colors[0] == headless::Rgba{1, 1, 1, 1};
        grey += keys[2 * k].colors[0] == Rgba(kIdleGrey);
    }
    EXPECT_EQ(white, 7);
    EXPECT_EQ(grey, 79);
    // Function key 8 sits 0.012 after key 7: 26.4 pixels, where the others step 28.6.
    auto centre = [&](size_t key) { return OverlayExtent(keys, 2 * key, 2).CentreX(); };
    // Key indices count from Esc at 0, so 7 and 8 are F7 and F8. The layout step times 2200 gives
    // the pixels: 0.012 x 2200 = 26.4, against 0.013 x 2200 = 28.6.
    EXPECT_NEAR(centre(8) - centre(7), 26.4, kTolerance);
    EXPECT_NEAR(centre(7) - centre(6), 28.6, kTolerance);
}

// ---- every element of the three displays, in draw order: its rectangle in window pixels of the
// 800 x 600 window (y down; the pictures reach past its right edge) from the layouts, and the
// record whose state colours it (none: idle grey)

struct Rect {
    double left, top, right, bottom;
};

// An element is `triangles` consecutive triangles of what a display drew.
struct Element {
    // Borrowed, not owned: the vector must outlive the element. `first` counts triangles, not
    // vertices or rectangles.
    const std::vector<Primitive>* drawn;
    size_t first, triangles;
};

Rect WindowRect(const Element& e)
{
    // Starting from an inverted, infinite rectangle lets the first corner set all four sides. An
    // element of no triangles would keep the infinities and so match no real rectangle.
    Rect r{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (size_t i = e.first; i < e.first + e.triangles; ++i)
        for (const headless::Pixel& p : (*e.drawn)[i].corners) {
            r.left = std::min(r.left, static_cast<double>(p.x));
            r.right = std::max(r.right, static_cast<double>(p.x));
            // Window rows grow downwards, so the top is the smallest y. OverlayExtent has it the
            // other way round, with the top as the largest.
            r.top = std::min(r.top, static_cast<double>(p.y));
            r.bottom = std::max(r.bottom, static_cast<double>(p.y));
        }
    return r;
}

// The element is drawn over exactly that rectangle, in one colour throughout.
void ExpectElement(const Element& e, const char* name, const Rect& expected, headless::Rgba color)
{
    SCOPED_TRACE(name);
    // Guards the indexing below when a display drew too little. A failed ASSERT leaves just this
    // helper, so the caller's loop carries on with the next element.
    ASSERT_LE(e.first + e.triangles, e.drawn->size());
    const Rect r = WindowRect(e);
    EXPECT_NEAR(r.left, expected.left, kTolerance);
    EXPECT_NEAR(r.top, expected.top, kTolerance);
    EXPECT_NEAR(r.right, expected.right, kTolerance);
    EXPECT_NEAR(r.bottom, expected.bottom, kTolerance);
    // Checks the colour at each corner of each triangle, so a blend across the element fails as
    // well as a wrong colour. The first mismatch ends the check, which avoids repeating one fault
    // for six or more vertices.
    for (size_t i = e.first; i < e.first + e.triangles; ++i)
        for (const headless::Rgba& c : (*e.drawn)[i].colors)
            ASSERT_EQ(c, color);
}

// Rows stand in draw order, because ExpectTable matches row i with triangles 2i and 2i + 1. A key
// added to or moved within the layout needs the same change here.
struct TableElement {
    const char* name;
    double left, top, right, bottom;
    // A pointer to member, so one row can serve both to set the state in the input table and to
    // tell which elements should react to it. Null marks an element that shows no record.
    InputButton InputTable::*record;
};

// Anchor (0, -300): x = 400 + 2200 u, y = -2200 v.
const TableElement kKeyboard[] = {
        {"Esc", 626.105, 178.2, 648.105, 198, nullptr}, {"F1", 664.605, 178.2, 684.405, 198, nullptr},
        {"F2", 693.205, 178.2, 713.005, 198, nullptr}, {"F3", 721.805, 178.2, 741.605, 198, nullptr},
        {"F4", 750.405, 178.2, 770.205, 198, nullptr}, {"F5", 785.605, 178.2, 805.405, 198, nullptr},
        {"F6", 814.205, 178.2, 834.005, 198, nullptr}, {"F7", 842.805, 178.2, 862.605, 198, nullptr},
        {"F8", 869.205, 178.2, 889.005, 198, nullptr}, {"F9", 906.605, 178.2, 926.405, 198, nullptr},
        {"F10", 935.205, 178.2, 955.005, 198, nullptr}, {"F11", 963.805, 178.2, 983.605, 198, nullptr},
        {"F12", 992.405, 178.2, 1012.205, 198, nullptr}, {"Insert", 1025.35, 154, 1045.15, 171.6, nullptr},
        {"Home", 1056.15, 154, 1075.95, 171.6, nullptr}, {"Page Up", 1086.95, 154, 1106.75, 171.6, nullptr},
        {"Delete", 1025.35, 180.4, 1045.15, 198, nullptr}, {"End", 1056.15, 180.4, 1075.95, 198, nullptr},
        {"Page Down", 1086.95, 180.4, 1106.75, 198, nullptr}, {"`", 626.105, 209, 648.105, 231, nullptr},
        {"1", 659.105, 209, 681.105, 231, nullptr}, {"2", 692.105, 209, 714.105, 231, nullptr},
        {"3", 725.105, 209, 747.105, 231, nullptr}, {"4", 758.105, 209, 780.105, 231, nullptr},
        {"5", 791.105, 209, 813.105, 231, nullptr}, {"6", 824.105, 209, 846.105, 231, nullptr},
        {"7", 857.105, 209, 879.105, 231, nullptr}, {"8", 890.105, 209, 912.105, 231, nullptr},
        {"9", 923.105, 209, 945.105, 231, nullptr}, {"0", 956.105, 209, 978.105, 231, nullptr},
        {"-", 989.105, 209, 1011.105, 231, nullptr}, {"=", 1022.105, 209, 1044.105, 231, nullptr},
        {"Backspace", 1054.5, 209, 1111.7, 231, nullptr}, {"Tab", 626.6, 242, 669.5, 264, nullptr},
        {"Q", 680.5, 242, 702.5, 264, nullptr}, {"W", 713.5, 242, 735.5, 264, &InputTable::keyForward},
        {"E", 746.5, 242, 768.5, 264, &InputTable::keyAction}, {"R", 779.5, 242, 801.5, 264, nullptr},
        {"T", 812.5, 242, 834.5, 264, nullptr}, {"Y", 845.5, 242, 867.5, 264, nullptr},
        {"U", 878.5, 242, 900.5, 264, nullptr}, {"I", 911.5, 242, 933.5, 264, nullptr},
        {"O", 944.5, 242, 966.5, 264, nullptr}, {"P", 977.5, 242, 999.5, 264, nullptr},
        {"[", 1010.5, 242, 1032.5, 264, nullptr}, {"]", 1043.5, 242, 1065.5, 264, nullptr},
        {"\\", 1076.5, 242, 1098.5, 264, nullptr}, {"Caps", 626.6, 275, 675, 297, nullptr},
        {"A", 686, 275, 708, 297, &InputTable::keyLeft}, {"S", 719, 275, 741, 297, &InputTable::keyBackward},
        {"D", 752, 275, 774, 297, &InputTable::keyRight}, {"F", 785, 275, 807, 297, nullptr},
        {"G", 818, 275, 840, 297, nullptr}, {"H", 851, 275, 873, 297, nullptr},
        {"J", 884, 275, 906, 297, nullptr}, {"K", 917, 275, 939, 297, nullptr},
        {"L", 950, 275, 972, 297, nullptr}, {";", 983, 275, 1005, 297, nullptr},
        {"'", 1016, 275, 1038, 297, nullptr}, {"#", 1049, 275, 1071, 297, nullptr},
        {"Enter", 1082, 242, 1112.8, 297, nullptr}, {"LShift", 626.6, 308, 657.4, 330, &InputTable::keySprint},
        {"\\", 669.5, 308, 691.5, 330, nullptr}, {"Z", 702.5, 308, 724.5, 330, nullptr},
        {"X", 735.5, 308, 757.5, 330, nullptr}, {"C", 768.5, 308, 790.5, 330, nullptr},
        {"V", 801.5, 308, 823.5, 330, nullptr}, {"B", 834.5, 308, 856.5, 330, nullptr},
        {"N", 867.5, 308, 889.5, 330, nullptr}, {"M", 900.5, 308, 922.5, 330, nullptr},
        {",", 933.5, 308, 955.5, 330, nullptr}, {".", 966.5, 308, 988.5, 330, nullptr},
        {"/", 999.5, 308, 1021.5, 330, nullptr}, {"RShift", 1032.5, 308, 1111.7, 330, nullptr},
        {"Ctrl", 626.05, 341, 648.05, 363, nullptr}, {"Win", 659.05, 341, 681.05, 363, nullptr},
        {"Alt", 692.05, 341, 714.05, 363, nullptr}, {"bottom 4", 725.05, 341, 747.05, 363, nullptr},
        {"Space", 758.05, 341, 912.05, 363, &InputTable::keyJump}, {"Alt Gr", 923.05, 341, 945.05, 363, nullptr},
        {"Menu", 956.05, 341, 978.05, 363, nullptr}, {"Right Ctrl", 989.05, 341, 1011.05, 363, nullptr},
        {"Up", 1055.05, 341, 1077.05, 358.6, nullptr}, {"Left", 1024.25, 367.4, 1046.25, 385, nullptr},
        {"Down", 1055.05, 367.4, 1077.05, 385, nullptr}, {"Right", 1085.85, 367.4, 1107.85, 385, nullptr},
};

// Anchor (90, -330): x = 490 + 2200 u, y = -30 - 2200 v.
const TableElement kMouse[] = {
    {"left button", 701.75, 58, 718.25, 80, &InputTable::mouseLeft},
    {"middle button", 728.15, 58, 735.85, 80, &InputTable::mouseMiddle},
    {"right button", 745.75, 58, 762.25, 80, &InputTable::mouseRight},
    {"body", 701.2, 88.8, 762.8, 140.5, nullptr},
};

// Each table is drawn with every record up, then with each of its records held alone: only the
// elements of that record turn blue, the grey ones stay grey and the rest white.
void ExpectTable(App& app, void (*draw)(GraphicsState&, const InputTable&, float, float), float anchorX, float anchorY,
                 const std::vector<TableElement>& table)
{
    // The leading null stands for the run with nothing held. The keyboard thus gets 1 + 7 runs and
    // the mouse 1 + 3.
    std::vector<InputButton InputTable::*> held{nullptr};
    for (const TableElement& e : table)
        if (e.record)
            held.push_back(e.record);
    for (InputButton InputTable::*record : held) {
        // Releases the record held in the previous run; without this, earlier elements would stay
        // blue where white is expected.
        app.input.table = InputTable();
        // The null entry must not be dereferenced; for that run the fresh table is drawn as it is.
        if (record)
            (app.input.table.*record).state = ButtonState::Held;
        // Remembering the length of the record separates this run's draws from those of the runs
        // before it.
        const size_t before = headless::Draws().size();
        draw(app.graphics, app.input.table, anchorX, anchorY);
        const std::vector<Primitive> drawn = Primitives(DrawsSince(before));
        // Rows and triangles are paired by position alone, so with a different count the
        // comparisons below would be meaningless. The function stops here instead.
        ASSERT_EQ(drawn.size(), 2 * table.size());   // two triangles a rectangle
        for (size_t i = 0; i < table.size(); ++i) {
            const TableElement& e = table[i];
            // The missing record has to be tested first. In the run with nothing held `record` is
            // null too, so comparing first would expect blue for the grey elements.
            const headless::Rgba color = !e.record ? Rgba(kIdleGrey)
                                          : e.record == record ? headless::Rgba{0, 0, 1, 1}
                                                               : headless::Rgba{1, 1, 1, 1};
            ExpectElement({&drawn, 2 * i, 2}, e.name, {e.left, e.top, e.right, e.bottom}, color);
        }
    }
}

TEST_F(InputDisplay, KeyboardElementByElement)
{
    // The anchor must be the one the pixel table was worked out for: with (0, -300), Esc's centre
    // at u = 0.107775 lands at 400 + 2200 x 0.107775 = 637.105, midway between 626.105 and
    // 648.105.
    ExpectTable(*app, DrawKeyboardDisplay, 0, -300, {std::begin(kKeyboard), std::end(kKeyboard)});
}

TEST_F(InputDisplay, MouseElementByElement)
{
    ExpectTable(*app, DrawMouseDisplay, 90, -330, {std::begin(kMouse), std::end(kMouse)});
}

// Anchor (0, -300): quads at x = 400 + 2200 u, y = -2200 v; disks centred at 400 + x, 300 + y
// of their centre, sticks at rest.
TEST_F(InputDisplay, ControllerElementByElement)
{
    // The rectangles take the default of two triangles, while the silhouette and the disks state
    // their own number. The rows follow the draw order here too.
    const struct {
        const char* name;
        double left, top, right, bottom;
        std::optional<GamepadButton> record;
        size_t triangles = 2;
    } table[] = {
        {"silhouette", 838.625, 71.5, 973.375, 148.5, std::nullopt, 6},
        {"Back", 890.05, 90.2, 899.95, 99, GamepadButton::Back},
        {"Start", 912.05, 90.2, 921.95, 99, GamepadButton::Start},
        {"D-Pad Left", 851, 88, 862, 99, GamepadButton::DPadLeft},
        {"D-Pad Right", 873, 88, 884, 99, GamepadButton::DPadRight},
        {"D-Pad Down", 862, 99, 873, 110, GamepadButton::DPadDown},
        {"D-Pad Up", 862, 77, 873, 88, GamepadButton::DPadUp},
        {"X", 928, 88, 939, 99, GamepadButton::X},
        {"B", 950, 88, 961, 99, GamepadButton::B},
        {"A", 939, 99, 950, 110, GamepadButton::A},
        {"Y", 939, 77, 950, 88, GamepadButton::Y},
        {"Left Trigger", 859.25, 55, 875.75, 71.5, GamepadButton::LeftTrigger},
        {"Right Trigger", 936.25, 55, 952.75, 71.5, GamepadButton::RightTrigger},
        {"Left Bumper", 856.5, 66, 878.5, 71.5, GamepadButton::LeftBumper},
        {"Right Bumper", 933.5, 66, 955.5, 71.5, GamepadButton::RightBumper},
        {"left well", 887.3 - 15.4, 116.6 - 15.4, 887.3 + 15.4, 116.6 + 15.4, std::nullopt, 40},
        {"right well", 924.7 - 15.4, 116.6 - 15.4, 924.7 + 15.4, 116.6 + 15.4, std::nullopt, 40},
        {"left knob", 887.3 - 9.9, 116.6 - 9.9, 887.3 + 9.9, 116.6 + 9.9, GamepadButton::LeftStick, 40},
        {"right knob", 924.7 - 9.9, 116.6 - 9.9, 924.7 + 9.9, 116.6 + 9.9, GamepadButton::RightStick, 40},
    };
    std::vector<std::optional<GamepadButton>> held{std::nullopt};
    for (const auto& e : table)
        if (e.record)
            held.push_back(e.record);
    // Fourteen rows of two triangles plus the two knobs name a button. The count fails if a row
    // loses its record, which would otherwise quietly drop a run.
    ASSERT_EQ(held.size(), 17u);   // all up, then each of the sixteen buttons
    for (const auto& button : held) {
        // A fresh state releases the previous button and also puts the sticks at rest, which the
        // knob rectangles in the table assume.
        app->input.gamepads[0] = GamepadState();
        if (button)
            app->input.gamepads[0].button(*button).state = ButtonState::Held;
        const size_t before = headless::Draws().size();
        DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
        const std::vector<Primitive> drawn = Primitives(DrawsSince(before));
        // Elements differ in size, so a running offset replaces the 2i of ExpectTable: the
        // silhouette starts at 0, Back at 6, the left well at 34 and the left knob at 114.
        size_t first = 0;
        for (const auto& e : table) {
            // As in ExpectTable, the empty record comes first, since two empty optionals compare
            // equal.
            const headless::Rgba color = !e.record ? Rgba(kIdleGrey)
                                          : e.record == button ? headless::Rgba{0, 0, 1, 1}
                                                               : headless::Rgba{1, 1, 1, 1};
            ExpectElement({&drawn, first, e.triangles}, e.name, {e.left, e.top, e.right, e.bottom}, color);
            first += e.triangles;
        }
        // Catches triangles drawn beyond the last row, which the element checks would not notice.
        EXPECT_EQ(first, drawn.size());
    }
}

// Turned half a turn: the full edge on top, the grips hanging down to the bottom corners.
TEST_F(InputDisplay, ControllerSilhouetteHasItsGripsDown)
{
    DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
    // The silhouette is the first draw of the picture, so its vertices can be taken without the
    // buttons and disks.
    const auto pixels = NewDraws().front()->WindowPixels();
    // If no vertex lies on a row, its bounds keep these far-off values and the comparisons below
    // fail.
    double topLeft = 1e9, topRight = -1e9, bottomLeft = 1e9, bottomRight = -1e9;
    for (const headless::Pixel& p : pixels) {
        if (std::abs(p.y - 71.5) < kTolerance) {
            topLeft = std::min(topLeft, static_cast<double>(p.x));
            topRight = std::max(topRight, static_cast<double>(p.x));
        }
        if (std::abs(p.y - 148.5) < kTolerance) {
            bottomLeft = std::min(bottomLeft, static_cast<double>(p.x));
            bottomRight = std::max(bottomRight, static_cast<double>(p.x));
        }
    }
    // Full edge: layout x 0.23 -/+ 0.0175 x 1.44; grips out to 0.23 -/+ 0.0175 x 1.75.
    EXPECT_NEAR(topLeft, 850.56, kTolerance);
    // The two rows differ in width, 110.88 pixels on top and 134.75 at the bottom, so a silhouette
    // drawn the other way up would fail here even though its bounding rectangle is the same.
    EXPECT_NEAR(topRight, 961.44, kTolerance);
    EXPECT_NEAR(bottomLeft, 838.625, kTolerance);
    EXPECT_NEAR(bottomRight, 973.375, kTolerance);
}

// Triangles of the controller picture: silhouette 6, then 14 buttons of 2, then 4 disks of 40.
constexpr size_t kButtonTriangles = 6, kDiskTriangles = 6 + 14 * 2;

TEST_F(InputDisplay, ControllerPictureSitsRightOfTheKeyboard)
{
    DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
    const auto draws = NewDraws();
    EXPECT_EQ(draws.size(), 6u) << "silhouette, the buttons together, four disks";
    ASSERT_GE(draws.size(), 1u);
    EXPECT_EQ(draws[0]->start, index_list::kSilhouetteInShapeSet);
    // Indices, not triangles: 18 / 3 gives the six triangles of the silhouette.
    EXPECT_EQ(draws[0]->count, 18u);
    const auto drawn = Primitives(draws);
    // kDiskTriangles is the offset of the first disk, 6 + 28 = 34, not a number of disk triangles.
    // The whole picture has 34 + 160 = 194.
    ASSERT_EQ(drawn.size(), kDiskTriangles + 4 * 40);
    // Layout 0.199375 … 0.260625, that is 438.6 … 573.4 rounded.
    ExpectExtent(OverlayExtent(drawn, 0, 6), 438.625, 573.375, 151.5, 228.5);
    // The triggers are buttons 10 and 11 counted from Back at 0, so four triangles from offset 26
    // cover both. Their top at window row 55 is 300 - 55 = 245 in overlay coordinates.
    EXPECT_NEAR(OverlayExtent(drawn, kButtonTriangles + 2 * 10, 4).top, 245, kTolerance);   // triggers
    // The wells are the first two disks, at offsets 34 and 74; the knobs follow them.
    for (size_t well : {0, 1}) {
        const Extent e = OverlayExtent(drawn, kDiskTriangles + 40 * well, 40);
        EXPECT_NEAR(e.CentreX(), well == 0 ? 487.3 : 524.7, kTolerance);
        EXPECT_NEAR(e.CentreY(), 183.4, kTolerance);
        EXPECT_NEAR(e.right - e.left, 30.8, 0.01);
    }
}

TEST_F(InputDisplay, KnobsMoveFourPointFourPixelsPerUnit)
{
    const struct {
        // A positive leftY moves the knob down the screen: with y up, a delta of 1 gives -4.4. The
        // case (-0.5, -1) shows that the movement is proportional on each axis, -2.2 across and
        // 4.4 up.
        float lx, ly;
        double dx, dy;   // of the left knob's centre, y up
    } cases[] = {{0, 0, 0, 0}, {1, 0, 4.4, 0}, {0, 1, 0, -4.4}, {-0.5f, -1, -2.2, 4.4}, {1, 1, 4.4, -4.4}};
    for (const auto& c : cases) {
        app->input.gamepads[0].leftX.delta = c.lx;
        app->input.gamepads[0].leftY.delta = c.ly;
        // The right stick gets the opposite deflection, so a knob fed from the wrong stick would
        // move the wrong way. Its y axis is neither set nor checked.
        app->input.gamepads[0].rightX.delta = -c.lx;
        const size_t before = headless::Draws().size();
        DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
        const auto drawn = Primitives(DrawsSince(before));
        // Past the 80 triangles of the two wells: the left knob starts at 34 + 80 = 114, the right
        // one at 154.
        const Extent left = OverlayExtent(drawn, kDiskTriangles + 80, 40);
        const Extent right = OverlayExtent(drawn, kDiskTriangles + 120, 40);
        EXPECT_NEAR(left.CentreX() - 487.3, c.dx, 0.01);
        EXPECT_NEAR(left.CentreY() - 183.4, c.dy, 0.01);
        EXPECT_NEAR(right.CentreX() - 524.7, -c.dx, 0.01);
        // The diameter must stay 2 x 9.9 = 19.8 in each case: deflection shifts the knob without
        // stretching it.
        EXPECT_NEAR(left.right - left.left, 19.8, 0.01);
    }
}

TEST_F(InputDisplay, BumperCoversTheLowestStripOfItsTrigger)
{
    DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
    const auto drawn = Primitives(NewDraws());
    // Button 10 is the left trigger and button 12 the left bumper, so the bumper comes later in
    // the draw order.
    const Extent trigger = OverlayExtent(drawn, kButtonTriangles + 2 * 10, 2);
    const Extent bumper = OverlayExtent(drawn, kButtonTriangles + 2 * 12, 2);
    EXPECT_NEAR(bumper.bottom, trigger.bottom, kTolerance);
    // The strip is 5.5 pixels high, window rows 66 to 71.5, out of the trigger's 16.5. The bumper
    // is also wider, 22 pixels against 16.5.
    EXPECT_NEAR(bumper.top - bumper.bottom, 0.0025 * 2200, kTolerance);
    EXPECT_GT(bumper.right - bumper.left, trigger.right - trigger.left);
}

TEST_F(InputDisplay, EveryTriangleFacesTheViewer)
{
    DrawKeyboardDisplay(app->graphics, app->input.table, 0, -300);
    DrawMouseDisplay(app->graphics, app->input.table, 90, -330);
    DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);
    for (const auto* d : NewDraws()) {
        const auto p = d->WindowPixels();
        // Makes sure that p[i + 1] and p[i + 2] exist for the last triangle.
        ASSERT_EQ(p.size() % 3, 0u);
        for (size_t i = 0; i < p.size(); i += 3)
            EXPECT_GT(ScreenWinding(p[i], p[i + 1], p[i + 2]), 0) << "triangle " << i / 3;
    }
}

TEST_F(InputDisplay, DisplaysWriteTheirOwnGeometry)
{
    DrawGamepadDisplay(app->graphics, app->input.gamepads[0], 0, -300);   // leaves a disk in the buffers
    const size_t before = headless::Draws().size();
    DrawMouseDisplay(app->graphics, app->input.table, 90, -330);
    const std::vector<Primitive> drawn = Primitives(DrawsSince(before));
    ASSERT_EQ(drawn.size(), 2 * std::size(kMouse));
    const TableElement& body = kMouse[3];
    // The body is the fourth rectangle, hence triangle offset 2 x 3 = 6. Vertices left over from
    // the controller's disk would give it other corners or another colour.
    ExpectElement({&drawn, 6, 2}, body.name, {body.left, body.top, body.right, body.bottom}, Rgba(kIdleGrey));
}

// A rectangle is placed where the unit quad lands under its element matrix Scale(w, h) ·
// Translate(x, y) · Scale(2200) · Translate(anchor), as the vertex stage computes it in single
// precision, to the bit, with its colour in its vertices; more rectangles than one draw holds go
// on in the next draw.
TEST_F(InputDisplay, RectanglesLandWhereTheirElementMatrixPutsTheUnitQuad)
{
    // Columns are width, height, x, y and the anchor's x and y. The first two rows are Esc and the
    // middle mouse button at their real anchors, the third is Space at a fractional anchor, and
    // the last is a thin, tall rectangle.
    const float cases[][6] = {{0.01f, 0.009f, 0.107775f, -0.09f, 0, -300}, {0.0035f, 0.01f, 0.11f, -0.05f, 90, -330},
                              {0.07f, 0.01f, 0.19775f, -0.165f, -12.5f, 40.25f},
                              {0.0001f, 0.0235f, -0.3f, 0.2f, 719.5f, -449.75f}};
    // The unit quad is centred in x and stands on y = 0, so a rectangle's x is its middle and its
    // y is its bottom edge.
    const float unit[4][2] = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
    const headless::Rgba color{0.25f, 0.5f, 0.75f, 1};
    auto expectPlaced = [&](const headless::Vertex* corners, const float* c, size_t i) {
        // Points are row vectors, so the factors apply from left to right: size, layout position,
        // 2200 pixels per unit, then the anchor. The anchor's y counts downwards and is negated
        // for the overlay's upward y.
        const auto& m = (Scale(c[0], c[1], 1) * Translate(c[2], c[3], 0) * Scale(2200, 2200, 1) *
                         Translate(c[4], -c[5], 0)).m;
        for (size_t k = 0; k < 4; ++k) {
            const float x = unit[k][0], y = unit[k][1];
            // EXPECT_EQ compares exactly, so the order of the additions matters: regrouping the
            // sum could change the last bit. The term for z = 0 is written out to keep the full
            // row-vector form.
            EXPECT_EQ(corners[k].x, x * m[0][0] + y * m[1][0] + 0.0f * m[2][0] + m[3][0]) << i << " " << k;
            EXPECT_EQ(corners[k].y, x * m[0][1] + y * m[1][1] + 0.0f * m[2][1] + m[3][1]) << i << " " << k;
            EXPECT_EQ(corners[k].z, 0.0f);
            EXPECT_EQ((headless::Rgba{corners[k].r, corners[k].g, corners[k].b, corners[k].a}), color);
        }
    };
    for (const auto& c : cases) {
        QuadBatch batch(app->graphics, c[4], c[5]);
        batch.Add(c[0], c[1], c[2], c[3], {color[0], color[1], color[2], color[3]});
        batch.Flush();
        const headless::DrawRecord& d = *NewDraws().back();
        ASSERT_EQ(d.vertices().size(), 4u);
        // The vertices already hold the final placement, so the world matrix must be the identity;
        // otherwise the rectangle would be transformed twice. The white draw colour likewise
        // leaves the vertex colour to speak for itself.
        EXPECT_EQ(d.world(), (headless::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));
        EXPECT_EQ(d.drawColor(), (headless::Rgba{1, 1, 1, 1}));
        expectPlaced(d.vertices().data(), c, 0);
    }

    const size_t before = headless::Draws().size();
    constexpr size_t kMany = 200;
    const float anchor[2] = {-40.5f, 120.25f};
    QuadBatch many(app->graphics, anchor[0], anchor[1]);
    for (size_t i = 0; i < kMany; ++i) {
        const auto& c = cases[i % std::size(cases)];
        // The growing shift, 0.001 x 2200 = 2.2 pixels a step, sets apart rectangles that share a
        // case, so one that is lost or repeated where a new draw begins shows up as a wrong
        // position.
        many.Add(c[0], c[1], c[2] + 0.001f * static_cast<float>(i), c[3], {color[0], color[1], color[2], color[3]});
    }
    many.Flush();
    const auto draws = DrawsSince(before);
    constexpr size_t kPerDraw = QuadBatch::kQuadsPerDraw;
    static_assert(kMany > 2 * kPerDraw && kMany % kPerDraw != 0, "full draws and a partial last one");
    // Division gives the full draws and the 1 is the partial one, which is correct because the
    // assertion above rules out a zero remainder. At 55 a draw, 200 rectangles make three full
    // draws and one of 35.
    ASSERT_EQ(draws.size(), kMany / kPerDraw + 1);
    for (size_t k = 0; k < draws.size(); ++k)
        EXPECT_EQ(draws[k]->count, (k + 1 < draws.size() ? kPerDraw : kMany % kPerDraw) * 6) << k;
    for (size_t i = 0; i < kMany; ++i) {
        const auto& c = cases[i % std::size(cases)];
        // The shifted x repeats the expression passed to Add, in the same float arithmetic,
        // because expectPlaced allows no rounding difference.
        const float placed[6] = {c[0], c[1], c[2] + 0.001f * static_cast<float>(i), c[3], anchor[0], anchor[1]};
        // Rectangle i is found by quotient and remainder: at 55 a draw, number 60 is rectangle 5
        // of the second draw.
        const headless::DrawRecord& d = *draws[i / kPerDraw];
        const size_t q = i % kPerDraw;
        // Through the draw's own indices: rectangle q's two triangles are its corners 0 2 1, 0 3 2.
        const auto indices = d.indices();
        const uint32_t expected[6] = {0, 2, 1, 0, 3, 2};
        // Indices count from the draw's own first vertex and start again at 0 in the next draw.
        // Rectangle 5 of a draw has 20, 22, 21, 20, 23, 22.
        for (size_t k = 0; k < 6; ++k)
            ASSERT_EQ(indices[q * 6 + k], 4 * q + expected[k]);
        expectPlaced(d.vertices().data() + 4 * q, placed, i);
    }
}
} // namespace
