// The frame's draws through the real main loop, and the scene's colours by physics state.
#include "game/DebugDrawer.h"
#include "game/Scene.h"
#include "render/RenderFrame.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/StartedGraphics.h"

namespace {

// Boxes (wall, two platforms, three cubes, player), grid, keyboard, mouse, controller, panel.
constexpr size_t kBoxes = 7;
constexpr size_t kSceneDraws = kBoxes + 7;
// Keyboard 85 + 1 keys, mouse, controller (silhouette, buttons, four disks); the panel's graph
// is one draw among its bars and outlines.
constexpr size_t kOverlayDraws = 2 + 1 + 6;
constexpr size_t kPanelDraws = 23;
constexpr size_t kPlainFrame = kSceneDraws + kOverlayDraws + kPanelDraws;

TEST(FrameRender, DrawsInOrderWithAndWithoutTheDebugView)
{
    HeadlessRun run;
    headless::At(2).WindowKeyDown(0x76);   // F7
    run.Run(3);
    for (int frame = 0; frame <= 3; ++frame) {
        const auto draws = headless::DrawsOfFrame(frame);
        const size_t debug = draws.size() - kPlainFrame;
        if (frame < 2)
            EXPECT_EQ(draws.size(), kPlainFrame) << "frame " << frame;
        else   // the world's wireframes (the seven boxes' twelve edges and the plane), then two lines per object
            EXPECT_GE(debug, 7u * 12 + 16) << "frame " << frame;
        for (size_t i = 0; i < draws.size(); ++i) {
            const headless::DrawRecord& d = *draws[i];
            const bool scene = i < kSceneDraws;
            EXPECT_EQ(d.program, scene ? "test" : "plain") << "draw " << i;
            EXPECT_EQ(d.pixelProgram, d.program);
            EXPECT_EQ(d.layoutProgram, d.program);
            EXPECT_EQ(d.depthTest, scene) << "draw " << i;
            EXPECT_EQ(d.stencilRef, 1u);
            EXPECT_EQ(d.vertexStride, 28u) << "draw " << i;   // the text drawer's bindings never leak
            EXPECT_TRUE(d.otherStagesClear);
        }
        for (size_t i = 0; i < kBoxes; ++i)
            EXPECT_EQ(draws[i]->count, 36u);
        for (size_t i = kBoxes; i < kSceneDraws + debug; ++i) {
            EXPECT_EQ(draws[i]->topology, gfx::Topology::LineList) << i;
            EXPECT_FALSE(draws[i]->indexed);
        }
        if (frame >= 2) {
            // Per object a green linear and a red angular velocity line from its origin.
            for (size_t k = 0; k < 8; ++k) {
                const size_t first = kSceneDraws + debug - 16 + 2 * k;
                EXPECT_EQ(draws[first]->DrawnColors()[0], (headless::Rgba{0, 1, 0, 1}));
                EXPECT_EQ(draws[first + 1]->DrawnColors()[1], (headless::Rgba{1, 0, 0, 1}));
            }
        }
        EXPECT_EQ(headless::TextsOfFrame(frame).size(), 7u);
    }
    // Present after every frame, without waiting for the vertical blank (VSync off).
    size_t presents = 0;
    for (const auto& call : headless::Calls())
        if (call.op == "Present") {
            EXPECT_EQ(call.value, 0u);
            ++presents;
        }
    EXPECT_EQ(presents, 4u);
}

// No geometry or constants stay on the device: every draw of a frame (with the debug view and
// without) is preceded by a write of the constant buffer and of the vertex buffer, and every
// indexed draw by one of the index buffer too, each made after the draw before it, even where
// that draw left the same bytes there.
TEST(FrameRender, EveryDrawWritesItsConstantsVerticesAndIndicesFirst)
{
    HeadlessRun run;
    headless::At(2).WindowKeyDown(0x76);   // F7
    run.Run(3);
    const GraphicsDevice& device = run.app->graphics.device;
    struct Written {
        const void* buffer;
        const char* what;
        bool indexedOnly;
        bool since = false;   // since the last draw
    } written[] = {{device.constantBuffer, "constants", false},
                   {device.vertexBuffer, "vertices", false},
                   {device.indexBuffer, "indices", true}};
    size_t draws[2] = {}, indexedDraws = 0;   // without the debug view, with it
    for (const headless::CallRecord& call : headless::Calls()) {
        for (Written& w : written)
            if (call.op == "Unmap" && call.object == w.buffer)
                w.since = true;
        const bool indexed = call.op == "DrawIndexed";
        if (!indexed && call.op != "Draw")
            continue;
        for (Written& w : written) {
            if (w.indexedOnly && !indexed)
                continue;   // a draw that reads no indices leaves the last write for the next one
            EXPECT_TRUE(w.since) << w.what << " of draw " << call.draw << " in frame " << call.frame;
            w.since = false;
        }
        ++draws[call.frame >= 2];
        indexedDraws += indexed;
    }
    EXPECT_EQ(draws[0], 2 * kPlainFrame);
    EXPECT_GT(draws[1], 2 * kPlainFrame);
    EXPECT_GE(indexedDraws, 4 * (kBoxes + kOverlayDraws));
}

TEST(FrameRender, MouseTotalsBesideTheMouse)
{
    HeadlessRun run;
    run.OnFrame([](App& app, int frame) {
        if (frame == 1) {
            app.input.mouse.totalX = 12.5f;
            app.input.mouse.totalY = -3.0f;
        }
    });
    run.Run(1);
    const auto texts = headless::TextsOfFrame(1);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0]->ascii(), "12.500");
    EXPECT_EQ(texts[0]->x, 660.0f);
    EXPECT_EQ(texts[0]->y, 120.0f);
    EXPECT_EQ(texts[1]->ascii(), "-3.000");
    EXPECT_EQ(texts[1]->x, 720.0f);
    EXPECT_EQ(texts[1]->y, 150.0f);
    EXPECT_EQ(texts[1]->family, u"Courier");
}

TEST(FrameRender, VSyncPresentsOnTheVerticalBlank)
{
    HeadlessRun run;
    run.Config("[display]\nVSync=1\n");
    run.Run(0);
    bool presented = false;
    for (const auto& call : headless::Calls())
        if (call.op == "Present") {
            EXPECT_EQ(call.value, 1u);   // sync interval 1, flags 0
            presented = true;
        }
    EXPECT_TRUE(presented);
}

class Scene : public StartedGraphics {
protected:
    void SetUp() override
    {
        StartedGraphics::SetUp();
        ASSERT_EQ(InitPhysics(app->simulation, std::make_unique<DXDebugDrawer>(app->graphics), app->game.followedIndex,
                              app->console),
                  0);
    }
    std::vector<const headless::DrawRecord*> DrawScene()
    {
        const size_t before = headless::Draws().size();
        DrawSceneObjects(app->graphics, app->simulation);
        std::vector<const headless::DrawRecord*> draws;
        for (size_t i = before; i < headless::Draws().size(); ++i)
            draws.push_back(&headless::Draws()[i]);
        return draws;
    }
};

TEST_F(Scene, CubesAreColoredByActivationState)
{
    const struct {
        int state;
        Color color;
    } cases[] = {{1, {0.9f, 1.1f, 2.0f, 1}}, {2, {1, 1, 1, 1}}, {3, {1, 0, 0, 1}}, {4, {0, 0, 0, 0}},
                 {5, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        app->simulation.sceneObjects[kCube2]->body->forceActivationState(c.state);
        const auto draws = DrawScene();
        ASSERT_EQ(draws.size(), kBoxes);
        EXPECT_EQ(draws[4]->vertices()[0].r, c.color.r) << c.state;
        EXPECT_EQ(draws[4]->DrawnColors()[0], Rgba(c.color)) << c.state;
    }
}

TEST_F(Scene, BoxesTakeTheirObjectsPoseAndSize)
{
    const auto draws = DrawScene();
    const size_t objects[kBoxes] = {kWall1, kPlat1, kPlat2, kCube1, kCube2, kCube3, kPlayer};
    const float halfX[kBoxes] = {0.33f, 0.495f, 0.495f, 0.33f, 0.33f, 0.33f, 0.165f};
    for (size_t i = 0; i < kBoxes; ++i) {
        const Mat4 pose = app->simulation.sceneObjects[objects[i]]->worldMatrix();
        EXPECT_EQ(draws[i]->world()[3][1], pose.m[3][1]) << i;
        EXPECT_EQ(draws[i]->world()[3][2], pose.m[3][2]) << i;
        EXPECT_FLOAT_EQ(draws[i]->vertices()[6].x, halfX[i]) << i;
        EXPECT_EQ(draws[i]->drawColor(), (headless::Rgba{1, 1, 1, 1}));
    }
    EXPECT_EQ(draws[1]->DrawnColors()[0], (headless::Rgba{2, 1, 1, 1}));
    EXPECT_FLOAT_EQ(draws[0]->vertices()[6].y, 2.2f);
    EXPECT_FLOAT_EQ(draws[0]->vertices()[6].z, 5.5f);
}

TEST_F(Scene, PlayerColorTellsWhetherItIsAirborne)
{
    for (bool airborne : {false, true}) {
        app->simulation.playerAirborne = airborne;
        const auto draws = DrawScene();
        const headless::Rgba expected = airborne ? headless::Rgba{1.0f, 1.1f, 1.5f, 1} : headless::Rgba{0, 1, 0, 1};
        EXPECT_EQ(draws[6]->DrawnColors()[0], expected);
        EXPECT_FLOAT_EQ(draws[6]->vertices()[6].y, 0.33f);
    }
}

TEST(FrameRender, GroundGridIsSevenBlackSegmentsAndAPost)
{
    HeadlessRun run;
    run.Run(0);
    const auto draws = headless::DrawsOfFrame(0);
    const float far = 2.0f * 1.1f, post = 0.5f * 1.1f;
    const Vec3 segments[7][2] = {
        {{-far, 0, -far}, {-far, 0, far}}, {{0, 0, -far}, {0, 0, far}}, {{far, 0, -far}, {far, 0, far}},
        {{-far, 0, -far}, {far, 0, -far}}, {{-far, 0, 0}, {far, 0, 0}}, {{-far, 0, far}, {far, 0, far}},
        {{0, 0, 0}, {0, post, 0}},
    };
    const Mat4& view = run.app->graphics.viewMatrix;
    for (size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(testing::Message() << "segment " << k + 1);
        const headless::DrawRecord& d = *draws[kBoxes + k];
        ASSERT_EQ(d.vertices().size(), 2u);
        for (size_t end = 0; end < 2; ++end) {
            EXPECT_EQ(d.vertices()[end].x, segments[k][end].x);
            EXPECT_EQ(d.vertices()[end].y, segments[k][end].y);
            EXPECT_EQ(d.vertices()[end].z, segments[k][end].z);
        }
        EXPECT_EQ(d.DrawnColors(), (std::vector<headless::Rgba>{{0, 0, 0, 1}, {0, 0, 0, 1}}));
        EXPECT_EQ(d.world()[0][0], 1.0f);
        EXPECT_EQ(d.world()[3][1], 0.0f);
        EXPECT_EQ(d.view()[3][2], view.m[3][2]);
    }
}

// With the debug view on: per object a green line 0.11 of its velocity and a red one 0.11 of
// its spin long from its origin, then per contact point of the player a line 0.11 along the
// normal, black at the point and red at the tip; standing, the normals point straight up.
TEST_F(Scene, DebugLinesShowVelocitySpinAndContactNormalsToScale)
{
    Simulation& sim = app->simulation;
    for (int tick = 0; tick < 240; ++tick)   // one second: the player lands on the ground
        StepPhysics(sim, kInternalTick);
    const std::vector<btManifoldPoint*> contacts = sim.contacts.points[sim.playerObject->body.get()];
    ASSERT_FALSE(contacts.empty());
    for (size_t k = 0; k < sim.sceneObjects.size(); ++k) {
        sim.sceneObjects[k]->body->setLinearVelocity(btVector3(1.0f + k, -2.0f, 0.5f * k));
        sim.sceneObjects[k]->body->setAngularVelocity(btVector3(0.25f * k, 3.0f, -1.0f));
    }
    const size_t before = headless::Draws().size();
    DrawPhysicsDebugView(app->graphics, sim);
    const size_t total = headless::Draws().size() - before;
    const size_t lines = 2 * sim.sceneObjects.size() + contacts.size();
    ASSERT_GT(total, lines);
    const size_t first = before + total - lines;
    const auto expectLine = [](const headless::DrawRecord& d, const btVector3& from, const btVector3& to,
                               headless::Rgba fromColor, headless::Rgba toColor) {
        ASSERT_EQ(d.vertices().size(), 2u);
        const btVector3 ends[2] = {from, to};
        for (size_t e = 0; e < 2; ++e) {
            EXPECT_NEAR(d.vertices()[e].x, ends[e].x(), 1e-5);
            EXPECT_NEAR(d.vertices()[e].y, ends[e].y(), 1e-5);
            EXPECT_NEAR(d.vertices()[e].z, ends[e].z(), 1e-5);
        }
        EXPECT_EQ(d.DrawnColors(), (std::vector<headless::Rgba>{fromColor, toColor}));
    };
    const headless::Rgba green{0, 1, 0, 1}, red{1, 0, 0, 1}, black{0, 0, 0, 1};
    for (size_t k = 0; k < sim.sceneObjects.size(); ++k) {
        SCOPED_TRACE(sim.sceneObjects[k]->name);
        const Mat4 pose = sim.sceneObjects[k]->worldMatrix();
        const btVector3 o(pose.m[3][0], pose.m[3][1], pose.m[3][2]);
        const btRigidBody& body = *sim.sceneObjects[k]->body;
        expectLine(headless::Draws()[first + 2 * k], o, o + body.getLinearVelocity() * 0.11f, green, green);
        expectLine(headless::Draws()[first + 2 * k + 1], o, o + body.getAngularVelocity() * 0.11f, red, red);
    }
    for (size_t c = 0; c < contacts.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "contact " << c);
        const btVector3 p = contacts[c]->m_positionWorldOnB;
        EXPECT_NEAR(contacts[c]->m_normalWorldOnB.y(), 1.0f, 1e-4);
        expectLine(headless::Draws()[first + 2 * sim.sceneObjects.size() + c], p,
                   p + contacts[c]->m_normalWorldOnB * 0.11f, black, red);
    }
}

TEST_F(Scene, DebugDrawerDrawsOnlyLines)
{
    btIDebugDraw* drawer = app->simulation.physics.world->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getDebugMode(), 1);
    const size_t before = headless::Draws().size();
    drawer->drawLine({0, 1, 2}, {3, 4, 5}, {1, 0, 0});
    drawer->drawLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f});
    drawer->drawContactPoint({0, 0, 0}, {0, 1, 0}, 0.1f, 1, {1, 1, 1});
    drawer->draw3dText({0, 0, 0}, "text");
    drawer->reportErrorWarning("warning");
    drawer->drawTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, 1);
    drawer->drawSphere(btVector3(0, 0, 0), 1, {1, 1, 1});
    ASSERT_EQ(headless::Draws().size(), before + 2);
    const headless::DrawRecord& first = headless::Draws()[before];
    EXPECT_EQ(first.DrawnColors(), (std::vector<headless::Rgba>{{1, 0, 0, 1}, {1, 0, 0, 1}}));
    EXPECT_EQ(first.vertices()[1].z, 5.0f);
    EXPECT_EQ(first.topology, gfx::Topology::LineList);
    EXPECT_EQ(headless::Draws()[before + 1].DrawnColors(),
              (std::vector<headless::Rgba>{{0, 1, 0, 1}, {0, 0, 0.5f, 1}}));
}

} // namespace

namespace {
TEST(FrameRender, DegenerateFiguresDrawWithoutFailing)
{
    // A window of height 0 (projections built as for one pixel), a machine reporting no memory
    // (an infinite memory share, drawn as it comes): the run draws and ends normally.
    HeadlessRun run;
    run.Config("[display]\nWindowHeight=0\n");
    headless::System().totalPhysicalMemory = 0;
    EXPECT_EQ(run.Run(2), 0);
    EXPECT_EQ(headless::DrawsOfFrame(2).size(), kPlainFrame);
    const auto texts = headless::TextsOfFrame(2);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[5]->ascii(), "RAM usage: inf%");
    EXPECT_EQ(texts[5]->y, -64.0f);   // H − 64 with H = 0
}
} // namespace
