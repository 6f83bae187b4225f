// The two moving platforms: plat1 turns in place, plat2 slides along z, on a 4-second cycle.
#include "game/Platforms.h"
#include "game/Simulation.h"
#include "maths/CorrectlyRounded.h"
#include <cmath>

namespace {
constexpr double kRate = 1.5707963267948966;      // π/2 rad/s
constexpr double kFullTurn = 6.283185307179586;   // 2π
} // namespace

void UpdatePlatforms(Simulation& sim, double dt)
{
    double& t = sim.platformPhase;
    t += dt * kRate;
    if (t >= kFullTurn)
        t = 0.0;   // the overshoot is dropped, so a long frame never turns more than once
    const float a = static_cast<float>(t);

    const float sinA = cr_sinf(a);
    const float cosA = cr_cosf(a);
    sim.sceneObjects[kPlat1]->setWorldMatrix(Translate(0.0f, 0.55f, 0.0f) * RotationYSinCos(sinA, cosA));

    const float slide = cr_sinf(a);
    sim.sceneObjects[kPlat2]->setWorldMatrix(Translate(3.3f, 1.1f, 1.1f * slide));
    sim.sceneObjects[kPlat2]->measureKinematicVelocity(dt);
}
