// The parts of the frame that read the physics scene: its boxes and the debug view.
#include "render/RenderFrame.h"
#include "game/Simulation.h"
#include "game/BulletVector.h"
#include "graphics/Drawing.h"

namespace {

Color CubeColor(int activationState)
{
    switch (activationState) {
    case ACTIVE_TAG: return {0.9f, 1.1f, 2.0f, 1.0f};
    case ISLAND_SLEEPING: return {1.0f, 1.0f, 1.0f, 1.0f};
    case WANTS_DEACTIVATION: return {1.0f, 0.0f, 0.0f, 1.0f};
    default: return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void DrawObjectBox(GraphicsState& graphics, const SceneObject& object, float hx, float hy, float hz,
                   const Color& color)
{
    graphics.drawWorld = object.worldMatrix();
    DrawBox(graphics, hx, hy, hz, color, kWhite);
}

void DrawWorldLine(GraphicsState& graphics, Vec3 from, Vec3 to, const Color& fromColor, const Color& toColor)
{
    DrawLine3D(graphics, from, to, fromColor, toColor, kWhite);
}

} // namespace

void DrawSceneObjects(GraphicsState& graphics, const Simulation& sim)
{
    const auto& objects = sim.sceneObjects;
    DrawObjectBox(graphics, *objects[kWall1], 0.33f, 2.2f, 5.5f, kWhite);
    const float s = 1.1f;
    for (size_t platform : {kPlat1, kPlat2})
        DrawObjectBox(graphics, *objects[platform], 0.45f * s, 0.15f * s, 0.45f * s, {2.0f, 1.0f, 1.0f, 1.0f});
    // The last three objects are the cubes; the counter is 8-bit like the list it walks.
    for (uint8_t i = static_cast<uint8_t>(objects.size() - 3); i < objects.size(); ++i)
        DrawObjectBox(graphics, *objects[i], 0.33f, 0.33f, 0.33f, CubeColor(objects[i]->body->getActivationState()));
    const Color player = sim.playerAirborne ? Color{1.0f, 1.1f, 1.5f, 1.0f} : Color{0.0f, 1.0f, 0.0f, 1.0f};
    DrawObjectBox(graphics, *sim.playerObject, 0.165f, 0.33f, 0.165f, player);
}

void DrawPhysicsDebugView(GraphicsState& graphics, Simulation& sim)
{
    sim.physics.world->debugDrawWorld();

    const Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
    for (const auto& object : sim.sceneObjects) {
        const Vec3 origin = object->position();
        const Vec3 linear = ToVec3(object->body->getLinearVelocity());
        const Vec3 angular = ToVec3(object->body->getAngularVelocity());
        DrawWorldLine(graphics, origin, origin + linear * 0.11f, green, green);
        DrawWorldLine(graphics, origin, origin + angular * 0.11f, red, red);
    }
    // A player without contacts has an empty entry (the lookup may add it).
    for (const btManifoldPoint* point : sim.contacts.points[sim.playerObject->body.get()]) {
        const Vec3 p = ToVec3(point->m_positionWorldOnB);
        DrawWorldLine(graphics, p, p + ToVec3(point->m_normalWorldOnB) * 0.11f, kBlack, red);
    }
}
